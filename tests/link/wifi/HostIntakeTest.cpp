// The Wi-Fi intake as a remote meets it: ping, the permission question, the
// permission gate, the fail-safe lock, the immediate handlers, the warm-up
// guard and the main-thread half, and everything a careless or hostile
// remote may send.
#include "IntakeFixture.h"

#include "core/DataFolder.h"

#include <QRandomGenerator>

using namespace kestrune;
using namespace kestrune::test;

namespace {

// One message of every type the intake knows, with all its fields.
QList<QJsonObject> everyType()
{
    // Each type appears exactly once, because the permission test expects one blocked line per
    // entry and a repeated type would give two. Ping and auth_request are left out, since those
    // are answered for unpermitted remotes too.
    return {
        {{"type", "icon_request"}, {"iconPath", "config.json"}},
        {{"type", "mouse_move"}, {"dx", 1.5}, {"dy", -2}, {"buttonId", "btn_4"}},
        {{"type", "mouse_scroll"}, {"dx", 0}, {"dy", 3}},
        {{"type", "mouse_click"}, {"clickButton", "left"}},
        {{"type", "mouse_drag_start"}},
        {{"type", "mouse_drag_end"}},
        {{"type", "mouse_swipe"}, {"dx", 1}, {"dy", 0}},
        {{"type", "control_cc"}, {"controlCC", 1}, {"controlValue", 0.5}},
        {{"type", "display_brightness"}, {"targetDisplay", 0}, {"brightnessValue", 128}},
        {{"type", "display_blackout"}, {"targetDisplay", 2}},
        {{"type", "trigger"}, {"buttonId", "btn_0"}, {"targetUrl", "url"}},
        {{"type", "action"}, {"buttonId", "btn_0"}, {"targetUrl", "url"}},
        {{"type", "workspace_restore"}, {"workspaceName", "Morning"}},
        {{"type", "trackpad_gesture"}, {"targetUrl", "sys://shortcut?key=a"}},
        {{"type", "sync_request"}},
        {{"type", "heartbeat"}},
    };
}

} // namespace

TEST_F(IntakeTest, PingIsKnownByItsDecodedType)
{
    startSpied();
    auto stranger = join("Stranger", false);
    // Compact or not, a ping is a ping, from anyone, and never logged as raw.
    for (const char* ping : {R"({"type":"ping"})", R"({"type": "ping", "sentAt": 5})"}) {
        // Counting first and waiting for one more ties each pong to its own ping. The loop leaves
        // two pongs in total, which the last check of this test relies on.
        const int before = int(stranger->messagesOfType("pong").size());
        ASSERT_TRUE(stranger->remote.send(ping));
        ASSERT_TRUE(stranger->waitForCount("pong", before + 1)) << ping;
    }
    EXPECT_EQ(stranger->remote.receivedModes().back(), SendMode::Unreliable);
    // Unused fields travel as explicit nulls and are not left out, so the whole object is
    // compared.
    EXPECT_EQ(stranger->messagesOfType("pong").front(),
              (QJsonObject {{"type", "pong"}, {"buttonId", QJsonValue::Null}, {"targetUrl", QJsonValue::Null},
                            {"debounceMs", QJsonValue::Null}, {"updatedAt", QJsonValue::Null}, {"buttons", QJsonValue::Null}}));
    EXPECT_FALSE(log.contains("RAW PACKET"));
    EXPECT_FALSE(log.contains("Blocked action packet 'ping'"));

    // A press that merely holds the characters of a ping is a press.
    ASSERT_TRUE(stranger->remote.send(R"({"type":"trigger","buttonId":"btn_0","targetUrl":"{\"type\":\"ping\"}"})"));
    // Waiting for the blocked line shows that the message was handled, and as a trigger. Only then
    // does a count of still two pongs prove that the text inside targetUrl was not answered.
    ASSERT_TRUE(waitFor([&] { return log.contains("🚫 Blocked action packet 'trigger' from unpermitted peer Stranger"); }, 3000));
    EXPECT_EQ(stranger->messagesOfType("pong").size(), 2);
}

TEST_F(IntakeTest, AuthRequestIsAnsweredForEveryRemote)
{
    startSpied();
    auto friendly = join("iPad");
    auto stranger = join("Stranger", false);
    for (auto* r : {friendly.get(), stranger.get()}) {
        // Drops any auth_status received while connecting, so that the wait below needs one sent
        // after this point.
        r->remote.takeReceived();
        ASSERT_TRUE(r->sendType("auth_request"));
        ASSERT_TRUE(r->waitForCount("auth_status", 1));
        EXPECT_EQ(r->remote.receivedModes().back(), SendMode::Reliable);
    }
    // The connection's own repeats of "auth_status" may land here too: every answer counts.
    const QList<bool> yes = friendly->authAnswers(), no = stranger->authAnswers();
    // An empty list would pass the comparisons below as 0 == 0, so at least one answer is required
    // first.
    ASSERT_FALSE(yes.isEmpty());
    ASSERT_FALSE(no.isEmpty());
    EXPECT_EQ(yes.count(true), yes.size());
    EXPECT_EQ(no.count(false), no.size());
}

TEST_F(IntakeTest, UnpermittedRemoteGetsNothingDoneForAnyType)
{
    // The pad makes btn_0 a button that would really run, and config.json a file that could be
    // served. With nothing behind them, the messages would have no effect even if the permission
    // gate let them through.
    writeConfig({pad(1, 0, "https://example.com")});
    startSpied();
    host->loadConfigCache();
    auto stranger = join("Stranger", false);
    for (const QJsonObject& m : everyType())
        ASSERT_TRUE(stranger->send(m));
    // The checks that follow look for things that did not happen, so both the intake and the main
    // thread must have finished their work first. Checked too early, they would pass without
    // proving anything.
    flush(*stranger);
    flushMain();

    EXPECT_TRUE(recorded().isEmpty()) << recorded().join(", ").toStdString();
    for (const QJsonObject& m : everyType()) {
        const QString type = m.value("type").toString();
        EXPECT_EQ(log.count("🚫 Blocked action packet '" + type + "' from unpermitted peer Stranger"), 1)
            << type.toStdString();
    }
    // It hears nothing but the pong of the flush: no icon, no ack, no sync.
    QStringList heard;
    for (const auto& m : stranger->messages())
        if (m.value("type").toString() != "auth_status") // the connection's own repeats
            heard << m.value("type").toString();
    EXPECT_EQ(heard, QStringList {"pong"});
    // A blocked press must also leave no trace in the host's own state: it is not counted, and it
    // does not take the heavy-task lock.
    EXPECT_EQ(host->totalTriggersCount(), 0);
    EXPECT_FALSE(host->isBusyWithHeavyTask());
}

TEST_F(IntakeTest, RawLineOfAStrangerIsOnlyAGlimpse)
{
    startSpied();
    auto stranger = join("Stranger", false);
    auto friendly = join("iPad");
    const QString secret = QString(500, u'x');
    // The line break and the marker come after 500 filler characters. A shortened log line
    // therefore ends before them, and the remote cannot start a log line of its own.
    ASSERT_TRUE(stranger->send({{"type", "trigger"}, {"buttonId", "btn_1"}, {"targetUrl", secret + "\nINJECTED"}}));
    ASSERT_TRUE(friendly->send({{"type", "heartbeat"}}));
    ASSERT_TRUE(friendly->send({{"type", "custom"}, {"label", secret}}));
    flush(*stranger);
    flush(*friendly);

    QStringList strangerLines, friendLines;
    for (const QString& l : log.lines()) {
        if (l.startsWith("[ID0200.010_DEBUG] RAW PACKET from Stranger: "))
            strangerLines << l;
        if (l.startsWith("[ID0200.010_DEBUG] RAW PACKET from iPad: "))
            friendLines << l;
    }
    // Each remote also sent the ping of its flush, and iPad a heartbeat. Since neither is logged
    // raw, exactly one line per remote is left.
    ASSERT_EQ(strangerLines.size(), 1);
    // The limit covers the whole line, prefix included, so the 500 characters cannot fit. The
    // closing "characters)" belongs to the note that replaces the rest.
    EXPECT_LT(strangerLines[0].size(), 200);
    EXPECT_FALSE(strangerLines[0].contains(secret));
    EXPECT_FALSE(strangerLines[0].contains("INJECTED"));
    EXPECT_TRUE(strangerLines[0].contains("characters)"));
    // A permitted remote is logged whole, heartbeats and pings not at all.
    ASSERT_EQ(friendLines.size(), 1);
    EXPECT_TRUE(friendLines[0].contains(secret));
}

TEST_F(IntakeTest, ImmediateHandlersReachTheirServices)
{
    startSpied();
    auto ipad = join("iPad");
    const struct {
        QJsonObject message;
        // The recorded text has its own order, such as the button before the kind of click, and
        // shows "-" where a pointer message named no button. Brightness is handed on as a fraction
        // with four decimals: 128 / 255 = 0.50196, written 0.5020.
        QString call;
    } rows[] = {
        {{{"type", "mouse_move"}, {"dx", 1.5}, {"dy", -2}, {"buttonId", "btn_4"}}, "move 1.5 -2 btn_4"},
        {{{"type", "mouse_move"}, {"dx", 3}, {"dy", 4}}, "move 3 4 -"},
        {{{"type", "mouse_scroll"}, {"dx", 0}, {"dy", 3}, {"buttonId", "btn_9"}}, "scroll 0 3 btn_9"},
        {{{"type", "mouse_click"}, {"clickButton", "double"}, {"buttonId", "btn_4"}}, "click btn_4 double"},
        {{{"type", "mouse_drag_start"}}, "dragStart"},
        {{{"type", "mouse_drag_end"}}, "dragEnd"},
        {{{"type", "mouse_swipe"}, {"dx", -1}, {"dy", 0.25}}, "swipe -1 0.25 -"},
        {{{"type", "control_cc"}, {"controlCC", 1}, {"controlValue", 0.75}}, "cc 1 0.75"},
        {{{"type", "display_brightness"}, {"targetDisplay", 0}, {"brightnessValue", 128}}, "brightness 0.5020 0"},
        {{{"type", "display_blackout"}, {"targetDisplay", 3}}, "blackout 3"},
    };
    for (const auto& row : rows) {
        // Starting from an empty record lets the comparison below demand exactly one call. A
        // "double" click, for instance, must reach the service once and not as two clicks.
        clearRecorded();
        ASSERT_TRUE(ipad->send(row.message));
        flush(*ipad);
        EXPECT_EQ(recorded(), QStringList {row.call}) << row.call.toStdString();
    }
}

TEST_F(IntakeTest, DisplayMessagesPushTheLiveFigures)
{
    startSpied();
    std::atomic<int> pushes {0};
    // The links are copied, changed in one place and set again, so the other services stay the
    // recording ones. This happens before the remote joins and sends anything.
    auto links = host->links();
    links.collectAndSendSystemInfo = [&](const MultipeerHostManager::WeakRef&) { ++pushes; };
    host->setLinks(links);
    auto ipad = join("iPad");
    ASSERT_TRUE(ipad->send({{"type", "display_brightness"}, {"targetDisplay", 1}, {"brightnessValue", 255}}));
    ASSERT_TRUE(ipad->send({{"type", "display_blackout"}, {"targetDisplay", 0}}));
    ASSERT_TRUE(ipad->send({{"type", "mouse_move"}, {"dx", 1}, {"dy", 1}}));
    flush(*ipad);
    // The push may come after flush() has returned, so it is awaited: one for the brightness
    // message and one for the blackout.
    EXPECT_TRUE(waitFor([&] { return pushes.load() >= 2; }, 3000));
    spin(20);
    EXPECT_EQ(recorded(), (QStringList {"brightness 1.0000 1", "blackout 0", "move 1 1 -"}));
}

TEST_F(IntakeTest, MissingNullWrongTypedAndOversizedFields)
{
    writeConfig({pad(1, 0, "https://example.com")});
    startSpied();
    host->loadConfigCache();
    auto ipad = join("iPad");
    // Long enough to pass the limit of the text fields, yet far below the packet limit, so these
    // messages are decoded and then refused by the field check.
    const QString huge(20000, u'a');
    // Missing or null required fields: handed on and ignored, no service.
    const QList<QJsonObject> ignored = {
        {{"type", "mouse_move"}, {"dx", 1}},
        {{"type", "mouse_move"}, {"dx", 1}, {"dy", QJsonValue::Null}},
        {{"type", "mouse_scroll"}, {"dy", 1}},
        {{"type", "mouse_click"}},
        {{"type", "mouse_swipe"}},
        {{"type", "control_cc"}, {"controlCC", 1}},
        {{"type", "display_brightness"}, {"targetDisplay", 0}},
        {{"type", "display_blackout"}},
        {{"type", "trigger"}, {"buttonId", "btn_0"}},
        {{"type", "action"}, {"targetUrl", "x"}},
        {{"type", "workspace_restore"}},
        {{"type", "workspace_restore"}, {"workspaceName", ""}},
        {{"type", "trackpad_gesture"}},
        {{"type", "icon_request"}},
    };
    // Wrong JSON types make the whole message unreadable.
    const QList<QJsonObject> unreadable = {
        {{"type", 5}},
        {{"type", "mouse_move"}, {"dx", "1"}, {"dy", 1}},
        {{"type", "mouse_click"}, {"clickButton", 1}},
        {{"type", "control_cc"}, {"controlCC", 1.5}, {"controlValue", 1}},
        {{"type", "display_brightness"}, {"targetDisplay", 0}, {"brightnessValue", 256}},
        {{"type", "display_blackout"}, {"targetDisplay", -1}},
        {{"type", "trigger"}, {"buttonId", 0}, {"targetUrl", "x"}},
        {{"type", "trigger"}, {"buttonId", "btn_0"}, {"targetUrl", "x"}, {"debounceMs", "250"}},
        {{"type", "sync_request"}, {"cachedIcons", "a"}},
        {{"type", "icon_request"}, {"iconPath", QJsonArray {"a"}}},
    };
    // Out of bounds: refused with a line of their own.
    const QList<QJsonObject> oversized = {
        {{"type", "mouse_move"}, {"dx", 1e12}, {"dy", 0}},
        {{"type", "trigger"}, {"buttonId", huge}, {"targetUrl", "x"}},
        {{"type", "trigger"}, {"buttonId", "btn_0"}, {"targetUrl", "x"}, {"debounceMs", 1e9}},
        {{"type", "workspace_restore"}, {"workspaceName", huge}},
        {{"type", "icon_request"}, {"iconPath", huge}},
    };
    // The three groups differ in what they leave in the log: an ignored message leaves no drop
    // line, an unreadable one the general line, and an oversized one a line naming its type.
    // Integer fields are checked while decoding, so 1.5, 256 and -1 count as unreadable, whereas
    // 1e9 for debounceMs decodes and is then refused as out of bounds.
    for (const auto& list : {ignored, unreadable, oversized})
        for (const auto& m : list)
            ASSERT_TRUE(ipad->send(m));
    // Random bytes, not UTF-8 and not JSON.
    QRandomGenerator rng(42);
    for (int i = 0; i < 20; ++i) {
        // The upper bound is exclusive, so the sizes run from 1 to 199 and a packet is never
        // empty.
        QByteArray junk(int(rng.bounded(1, 200)), '\0');
        for (char& c : junk)
            c = char(rng.bounded(256));
        ASSERT_TRUE(ipad->remote.send(junk));
    }
    // One byte over the limit is refused for its size alone, with its own line, and so is not
    // among the unreadable packets counted below.
    ASSERT_TRUE(ipad->remote.send(QByteArray(MultipeerHostManager::maxPacketBytes + 1, '{')));
    // Nesting beyond what any reader follows, even in a key nobody reads.
    ASSERT_TRUE(ipad->remote.send(R"({"type":"trigger","buttonId":"btn_0","targetUrl":"x","more":)"
                                  + QByteArray(100000, '[') + QByteArray(100000, ']') + "}"));
    flush(*ipad);
    flushMain();

    EXPECT_TRUE(recorded().isEmpty()) << recorded().join(", ").toStdString();
    EXPECT_EQ(host->totalTriggersCount(), 0);
    EXPECT_FALSE(host->isBusyWithHeavyTask());
    // The 21 are the 20 random packets and the deeply nested one; with the 10 wrong-typed messages
    // that makes 31. The nested packet has about 200,000 brackets, which is under the packet limit
    // of 1048576 bytes, so it does reach the reader.
    EXPECT_EQ(log.count("⚠️ Dropped unreadable packet"), unreadable.size() + 21);
    EXPECT_EQ(log.count("nested deeper than 256 levels"), 1);
    EXPECT_EQ(log.count("⚠️ Dropped packet '"), oversized.size());
    EXPECT_EQ(log.count("⚠️ Dropped oversized packet (1048577 bytes) from iPad"), 1);
    QStringList heard;
    for (const auto& m : ipad->messages())
        if (m.value("type").toString() != "auth_status") // the connection's own repeats
            heard << m.value("type").toString();
    EXPECT_EQ(heard, QStringList {"pong"});
}

TEST_F(IntakeTest, FailSafeLockDropsPressesButNotThePointer)
{
    writeConfig({pad(1, 0, "https://example.com")});
    startSpied();
    host->loadConfigCache();
    auto ipad = join("iPad");
    // The test holds the lock itself until it releases it below, so each message in between meets
    // a busy host whatever the timing.
    host->acquireHeavyTaskLock();
    for (const char* type : {"trigger", "action"})
        ASSERT_TRUE(ipad->send({{"type", type}, {"buttonId", "btn_0"}, {"targetUrl", "x"}}));
    ASSERT_TRUE(ipad->send({{"type", "workspace_restore"}, {"workspaceName", "Morning"}}));
    ASSERT_TRUE(ipad->send({{"type", "sync_request"}}));
    ASSERT_TRUE(ipad->send({{"type", "mouse_move"}, {"dx", 1}, {"dy", 2}}));
    ASSERT_TRUE(ipad->send({{"type", "trackpad_gesture"}, {"targetUrl", "sys://shortcut?key=a"}}));
    // A ping is answered even under the lock, so flush() still works here.
    flush(*ipad);
    for (const char* type : {"trigger", "action", "workspace_restore", "sync_request"})
        EXPECT_EQ(log.count(QString("⚠️ Dropped packet '%1' from iPad due to fail-safe lock.").arg(type)), 1) << type;
    EXPECT_EQ(recorded(), (QStringList {"move 1 2 -", "gesture sys://shortcut?key=a"}));

    host->releaseHeavyTaskLock();
    ASSERT_TRUE(ipad->send({{"type", "trigger"}, {"buttonId", "btn_0"}, {"targetUrl", "x"}}));
    flush(*ipad);
    // The address comes from the cached pad and not from the "x" in the message. The same press
    // was dropped a moment ago, so this also shows that the lock leaves nothing behind once
    // released.
    EXPECT_TRUE(recorded().contains("trigger btn_0 https://example.com iPad"));
}

TEST_F(IntakeTest, WarmUpGuardsPressesAfterStartAndReconnect)
{
    writeConfig({pad(1, 0, "https://example.com"), pad(1, 1, "https://example.org")});
    startSpied();
    host->loadConfigCache();
    host->setPeerAllowed("iPad", true);
    FakeRemote ipad(*transport, "iPad");
    ASSERT_TRUE(ipad.connect());
    // The connection time must be recorded before the clock moves. Otherwise the remote could be
    // stamped after the jump and seem to have connected just now.
    ASSERT_TRUE(waitFor([&] { return host->peerConnectedTime("iPad").has_value(); }, 3000));

    // 1.9 s after the start: the host's own warm-up.
    advanceClock(1.9);
    ASSERT_TRUE(ipad.send({{"type", "trigger"}, {"buttonId", "btn_0"}, {"targetUrl", "url"}}));
    ASSERT_TRUE(ipad.send({{"type", "trackpad_gesture"}, {"targetUrl", "sys://shortcut?key=a"}}));
    ASSERT_TRUE(ipad.send({{"type", "workspace_restore"}, {"workspaceName", "Morning"}}));
    ASSERT_TRUE(ipad.send({{"type", "action"}, {"targetUrl", "https://x"}}));
    flush(ipad);
    EXPECT_TRUE(log.contains("🛡️ [Warm-up Guard] Discarded 'trigger' (btn_0) from iPad during Host Startup (1.9s)"));
    EXPECT_TRUE(log.contains("🛡️ 接続安定化ガード: btn_0 を破棄 (Host Startup (1.9s))"));
    EXPECT_TRUE(log.contains("Discarded 'trackpad_gesture' (sys://shortcut?key=a) from iPad during Host Startup (1.9s)"));
    EXPECT_TRUE(log.contains("Discarded 'workspace_restore' (workspace_restore) from iPad"));
    EXPECT_TRUE(log.contains("Discarded 'action' (https://x) from iPad"));
    EXPECT_TRUE(recorded().isEmpty());

    // At 2.0 s the start no longer counts; the pointer never did.
    advanceClock(0.1);
    // The limit itself is already outside the guard: 1.9 + 0.1 = 2.0 s lets through the same press
    // that was discarded at 1.9 s.
    ASSERT_TRUE(ipad.send({{"type", "trigger"}, {"buttonId", "btn_0"}, {"targetUrl", "url"}}));
    flush(ipad);
    EXPECT_TRUE(recorded().contains("trigger btn_0 https://example.com iPad"));

    // A remote that connected 0.4 s ago is still settling.
    ipad.remote.disconnect();
    // The old connection time has to be gone first, or the wait after reconnecting would be met at
    // once by the previous value.
    ASSERT_TRUE(waitFor([&] { return !host->peerConnectedTime("iPad"); }, 3000));
    // Reusing the peer ID makes this the same remote coming back, not a second one with an equal
    // name.
    FakeRemote again(*transport, ipad.peerID());
    ASSERT_TRUE(again.connect());
    ASSERT_TRUE(waitFor([&] { return host->peerConnectedTime("iPad").has_value(); }, 3000));
    advanceClock(0.4);
    clearRecorded();
    ASSERT_TRUE(again.send({{"type", "trigger"}, {"buttonId", "btn_1"}, {"targetUrl", "url"}}));
    ASSERT_TRUE(again.send({{"type", "mouse_click"}, {"clickButton", "left"}}));
    flush(again);
    // The host started 2.4 s ago, so only the 0.4 s since reconnecting can hold the press back.
    // The click sent after it goes through, because pointer messages are not guarded.
    EXPECT_TRUE(log.contains("Discarded 'trigger' (btn_1) from iPad during Peer Reconnect (0.4s)"));
    EXPECT_EQ(recorded(), QStringList {"click - left"});
}

TEST_F(IntakeTest, MainThreadMessages)
{
    startSpied();
    auto ipad = join("iPad");
    ASSERT_TRUE(ipad->send({{"type", "workspace_restore"}, {"workspaceName", "Morning"}}));
    // The name is one query value; it cannot add an item or a path of its own.
    ASSERT_TRUE(ipad->send({{"type", "workspace_restore"}, {"workspaceName", "a&id=../x#save"}}));
    ASSERT_TRUE(ipad->send({{"type", "trackpad_gesture"}, {"targetUrl", "sys://shortcut?key=tab&mod=cmd"}}));
    ASSERT_TRUE(ipad->send({{"type", "trackpad_gesture"}, {"targetUrl", "sys://none"}}));
    ASSERT_TRUE(ipad->send({{"type", "trackpad_gesture"}, {"targetUrl", "sys://macro?id=x"}}));
    ASSERT_TRUE(ipad->send({{"type", "heartbeat"}}));
    ASSERT_TRUE(ipad->send({{"type", "something_new"}}));
    flush(*ipad);
    const QStringList calls = recorded();
    // Seven messages lead to three calls: two restores and one gesture. The size is asserted first
    // because the lines below index into the list.
    ASSERT_EQ(calls.size(), 3) << calls.join(", ").toStdString();
    EXPECT_EQ(calls[0], "restore sys://workspace/restore?preset=Morning iPad");
    // Encoded, "&" becomes %26 and "=" becomes %3D, so the text stays part of the preset value and
    // "id" does not become an item of its own. An unencoded "#" would cut the rest off as a
    // fragment.
    EXPECT_TRUE(calls[1].startsWith("restore sys://workspace/restore?preset=a%26id%3D"));
    EXPECT_FALSE(calls[1].contains("#"));
    EXPECT_EQ(calls[2], "gesture sys://shortcut?key=tab&mod=cmd");
    EXPECT_EQ(log.count("⚠️ Unsupported trackpad gesture URL: "), 1);
    EXPECT_TRUE(log.contains("⚠️ Unsupported trackpad gesture URL: sys://macro?id=x"));
}

TEST_F(IntakeTest, SyncRequestLinesAndTarget)
{
    writeConfig({pad(1, 0, "https://example.com")});
    startSpied();
    auto ipad = join("iPad");
    auto other = join("Other");
    ASSERT_TRUE(ipad->send({{"type", "sync_request"}, {"cachedIcons", QJsonArray {"a", "b", "c"}}}));
    ASSERT_TRUE(ipad->waitForCount("sync", 1));
    EXPECT_TRUE(log.contains("📥 Sync requested (Cached icons: 3) from iPad"));
    // A sync_request that arrives while the host is busy is dropped by the fail-safe lock. Without
    // this wait the second request could be lost and its sync would never come.
    ASSERT_TRUE(waitFor([&] { return !host->isBusyWithHeavyTask(); }, 3000));
    ASSERT_TRUE(ipad->send({{"type", "sync_request"}}));
    ASSERT_TRUE(ipad->waitForCount("sync", 2));
    EXPECT_TRUE(log.contains("📥 Sync requested from iPad"));
    // The other remote's own round trip gives a wrongly addressed sync time to arrive before the
    // check that there is none.
    flush(*other);
    EXPECT_TRUE(other->messagesOfType("sync").isEmpty()) << "only the asking remote is synced";
}
