// Deployment: what each remote receives, the reduction of every action, the
// status texts, the fallback, and the fail-safe lock on every path.
#include "IntakeFixture.h"

#include "core/DataFolder.h"
#include "link/wifi/SyncEnvelope.h"
#include "link/wifi/TinyHTTPServer.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

using namespace kestrune;
using namespace kestrune::test;
using json::ordered_json;

namespace {

// Text that does not parse comes back as a null document, so the comparisons that follow fail
// instead of reading an empty result.
ordered_json parsed(const QByteArray& bytes)
{
    auto doc = json::parse(bytes);
    return doc ? *doc : ordered_json();
}

// reducePad changes the PAD in place. Taking a copy here keeps the table rows unchanged, so a
// failing row can still print its input.
ordered_json reduced(ordered_json pad)
{
    SyncEnvelope::reducePad(pad);
    return pad;
}

} // namespace

TEST(SyncEnvelope, EveryReductionRow)
{
    const struct {
        const char* in;
        const char* out;
    } rows[] = {
        {"", ""},
        {"   ", ""},
        {" \n\t", ""},
        {"sys://monitor/bat?format=bar", "sys://monitor/bat?format=bar"},
        {"sys://workspace/restore?preset=a", "sys://workspace/restore?preset=a"},
        {"sys://trackpad?accel=2", "sys://trackpad?accel=2"},
        {"sys://volume?action=up", "sys://volume?action=up"},
        {"sys://dimmer?target=1", "sys://dimmer?target=1"},
        {"sys://scroll?axis=y&delta=3", "sys://scroll?axis=y&delta=3"},
        {"sys://macro?id=win_capture", "sys://macro"},
        {"sys://macro?script=open%20/Users/me/secret", "sys://macro"},
        {"sys://knob/volume?x=1", "sys://knob/volume"},
        {"sys://none", "sys://none"},
        {"  https://example.com/private?token=1  ", "url"},
        {"http://intranet/", "url"},
        {"file:///home/me/notes.txt", "file"},
        {"/home/me/Documents", "file"},
        {"/Applications/Safari.app", "file"},
        {"Safari", "app"},
        {"ftp://host/file", "app"},
        {"HTTPS://EXAMPLE.COM", "app"}, // prefix tests are case-sensitive
        {"SYS://macro?id=1", "app"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(SyncEnvelope::reducedAddress(row.in), row.out) << row.in;
}

TEST(SyncEnvelope, ActionKeyPriority)
{
    // The first of "actionURL", "actionUrl", "url", "targetUrl" that holds a
    // string decides; a key holding anything else is passed over. Only
    // "actionURL" goes out.
    const struct {
        ordered_json in;
        ordered_json out;
    } rows[] = {
        {{{"page", 1}, {"targetUrl", "/home/me/a.txt"}}, {{"page", 1}, {"actionURL", "file"}}},
        {{{"actionURL", nullptr}, {"url", "https://x.example"}}, {{"actionURL", "url"}}},
        {{{"actionURL", 5}, {"url", "https://x"}}, {{"actionURL", "url"}}},
        {{{"actionURL", {{"a", 1}}}, {"actionUrl", true}, {"targetUrl", "Safari"}}, {{"actionURL", "app"}}},
        {{{"actionUrl", "/secret/path"}, {"actionURL", "sys://macro?id=1"}}, {{"actionURL", "sys://macro"}}},
        {{{"actionURL", "https://x"}, {"targetUrl", ""}}, {{"actionURL", "url"}}},
        {{{"actionURL", "Safari"}, {"url", "/Users/me"}}, {{"actionURL", "app"}}},
        {{{"targetUrl", 5}, {"actionURL", "/home/me/x"}}, {{"actionURL", "file"}}},
        {{{"url", "   "}, {"targetUrl", "https://x"}}, {{"actionURL", ""}}},
        // No key holds a string: the PAD goes out exactly as it is.
        {{{"actionURL", 5}, {"url", nullptr}, {"label", "L"}}, {{"actionURL", 5}, {"url", nullptr}, {"label", "L"}}},
    };
    // All rows share this one check, so the input is printed to tell which row failed.
    for (const auto& row : rows)
        EXPECT_EQ(reduced(row.in), row.out) << row.in.dump();
    // None of the four keys: untouched; every other key keeps its value and type.
    const ordered_json plain {{"page", 2}, {"index", 3}, {"label", "L"}, {"debounceMs", 250.0}, {"x", {1, "a"}}};
    EXPECT_EQ(reduced(plain), plain);
    // An application path in targetApp goes out as its name.
    EXPECT_EQ(reduced({{"actionURL", "/Users/me/a.txt"}, {"targetApp", "/Applications/Preview.app/"}}),
              (ordered_json {{"actionURL", "file"}, {"targetApp", "Preview.app"}}));
    // A bare name passes through unchanged. In the case above, the slash at the end of
    // "/Applications/Preview.app/" does not make the name empty.
    EXPECT_EQ(reduced({{"targetApp", "Finder.app"}}), (ordered_json {{"targetApp", "Finder.app"}}));
}

TEST(SyncEnvelope, EveryShapeOfTheFileIsReduced)
{
    const ordered_json localPad {{"page", 1}, {"index", 0}, {"actionURL", "/home/me/secret"}};
    // The same two steps for each shape: stamp writes the time and the host's address into the
    // document, then encodeFor turns it into the bytes that go out, reducing the PADs on the way.
    // The checks read those bytes back, not the document that went in.
    auto envelopeOf = [](ordered_json base) {
        SyncEnvelope::stamp(base, "2024-05-01T10:00:00Z", "10.1.2.3", 8003);
        return parsed(SyncEnvelope::encodeFor(base));
    };
    // "pads": reduced, "buttons" removed, other keys as written.
    auto e = envelopeOf({{"version", 3}, {"extra", {{"k", true}}}, {"type", "config"}, {"pads", {localPad}},
                         {"buttons", {localPad}}});
    EXPECT_EQ(e["pads"][0]["actionURL"], "file");
    EXPECT_FALSE(e.contains("buttons"));
    EXPECT_EQ(e["version"], 3);
    EXPECT_EQ(e["extra"], (ordered_json {{"k", true}}));
    // The file's own "type" was "config". The stamp has to win over it, or the message would not
    // go out as a "sync".
    EXPECT_EQ(e["type"], "sync");
    EXPECT_EQ(e["updatedAt"], "2024-05-01T10:00:00Z");
    EXPECT_EQ(e["hostIP"], "10.1.2.3");
    EXPECT_EQ(e["hostPort"], 8003);
    // "buttons" only: reduced too, under its own key.
    e = envelopeOf({{"buttons", {localPad, localPad}}});
    // The second of the two entries is checked, so a reduction that stopped after the first would
    // fail here.
    EXPECT_EQ(e["buttons"][1]["actionURL"], "file");
    EXPECT_FALSE(e.contains("pads"));
    // Entries that are no PAD object do not go out; the PADs beside them are reduced.
    e = envelopeOf({{"pads", {localPad, "/home/me/secret", 5, nullptr, {1, 2}}}});
    // Five entries went in and one comes out: the string, the number, the null and the inner array
    // are dropped, because the path in such an entry could not be reduced.
    EXPECT_EQ(e["pads"], (ordered_json {{{"page", 1}, {"index", 0}, {"actionURL", "file"}}}));
    // A PAD value that is no array does not go out.
    e = envelopeOf({{"pads", {{"a", "/home/me/secret"}}}, {"buttons", {localPad}}});
    // "pads" holds an object here, so it is dropped. "buttons" goes as well although it is a
    // proper array, since the mere presence of "pads" rules it out.
    EXPECT_FALSE(e.contains("pads"));
    EXPECT_FALSE(e.contains("buttons"));
    // encodeFor without a stamp before it: the reduction does not depend on stamp having run.
    EXPECT_FALSE(SyncEnvelope::encodeFor({{"pads", {localPad}}}).contains("/home/me"));
}

// ---- the sync itself --------------------------------------------------------

class SyncTest : public IntakeTest {
protected:
    void SetUp() override
    {
        IntakeTest::SetUp();
        ButtonConfig web = pad(1, 0, "https://example.com/secret", "Web");
        ButtonConfig file = pad(1, 1, "/home/me/Documents/plan.txt", "File");
        file.iconPath = "uploads/icons/btn_1.png";
        ButtonConfig gauge = pad(1, 2, "sys://monitor/cpu?format=ring&interval=1");
        writeConfig({web, file, gauge});
    }
    // Both conditions are needed. Right after syncToPeers the host may not be busy yet, so an idle
    // host alone proves nothing, and a finished job may still hold the lock. The count is not
    // reset here: a test that syncs again must set finished to 0 first, or the earlier job
    // satisfies this at once.
    bool waitIdle()
    {
        return waitFor([&] { return finished > 0 && !host->isBusyWithHeavyTask(); }, 3000);
    }
    // Connects to the host that exists at the time of the call, so it comes after startSpied in
    // each test.
    void countFinished()
    {
        QObject::connect(host.get(), &MultipeerHostManager::syncFinished, [this] { ++finished; });
    }
    // Jobs that ended since the test last set this to 0. A sync that is skipped, or refused for
    // want of a session, does not raise it.
    int finished = 0;
};

TEST_F(SyncTest, PermittedRemotesGetStartThenEnvelope)
{
    startSpied();
    countFinished();
    auto ipad = join("iPad");
    auto stranger = join("Stranger", false);
    host->syncToPeers();
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(ipad->waitForCount("sync", 1));

    const auto received = ipad->remote.received();
    // Exactly two messages, asserted before they are indexed: a repeated "sync_start" or a second
    // envelope fails here.
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(parsed(received[0]), (ordered_json {{"type", "sync_start"}}));
    const ordered_json envelope = parsed(received[1]);
    EXPECT_FALSE(received[1].contains('\n')) << "compact";
    EXPECT_EQ(envelope["type"], "sync");
    EXPECT_EQ(envelope["version"], 1);
    EXPECT_EQ(envelope["hostIP"], MultipeerHostManager::localIPv4Address().toStdString());
    EXPECT_EQ(envelope["hostPort"], host->httpServer()->activePort());
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$")
                    .match(QString::fromStdString(envelope["updatedAt"].get<std::string>()))
                    .hasMatch());
    ASSERT_EQ(envelope["pads"].size(), 3);
    EXPECT_EQ(envelope["pads"][0]["actionURL"], "url");
    EXPECT_EQ(envelope["pads"][1]["actionURL"], "file");
    EXPECT_EQ(envelope["pads"][1]["iconPath"], "uploads/icons/btn_1.png");
    EXPECT_EQ(envelope["pads"][2]["actionURL"], "sys://monitor/cpu?format=ring&interval=1");
    EXPECT_FALSE(received[1].contains("/home/me")) << "no local path leaves the computer";
    EXPECT_FALSE(received[1].contains("example.com"));
    EXPECT_EQ(ipad->remote.receivedModes(), (QList<SendMode> {SendMode::Reliable, SendMode::Reliable}));

    // That a message is absent means something only after whatever was on its way has been
    // delivered, hence the flush before the two checks.
    flush(*stranger);
    EXPECT_TRUE(stranger->messagesOfType("sync").isEmpty());
    EXPECT_TRUE(stranger->messagesOfType("sync_start").isEmpty());
    EXPECT_TRUE(log.contains("🚀 Transmitted to 1 peers (Wi-Fi: 1, USB: 0) successfully!"));
    EXPECT_TRUE(log.contains("✅ Found config.json: "));
    EXPECT_TRUE(log.contains("[ID0200.005] 📦 Prepared sync envelope for iPad: "));
    EXPECT_TRUE(log.contains("📦 Button config cache updated: 3 entries"));
    EXPECT_EQ(host->broadcastStatus(), "Sync successful (to 1 devices)");
    EXPECT_NE(host->lastSyncTime(), "Unsynced");
}

// Remotes are counted per transport and not per name: "iPad" over Wi-Fi and "iPad" over the cable
// make 2 devices. Being attached is not enough, as the cable remote without permission gets
// nothing and is not counted.
TEST_F(SyncTest, ARemoteOnBothTransportsHearsBoth)
{
    startSpied();
    countFinished();
    auto ipad = join("iPad");
    {
        std::lock_guard lock(usbMutex);
        usbAttached = {"iPad", "Unpermitted Cable"};
    }
    host->syncToPeers();
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(ipad->waitForCount("sync", 1));
    const auto overUsb = usbMessagesTo("iPad");
    ASSERT_EQ(overUsb.size(), 2);
    EXPECT_EQ(overUsb[0].value("type").toString(), "sync_start");
    EXPECT_EQ(overUsb[1].value("pads").toArray()[0].toObject().value("actionURL").toString(), "url");
    EXPECT_TRUE(usbMessagesTo("Unpermitted Cable").isEmpty());
    EXPECT_TRUE(log.contains("[USBMuxHostManager] 📦 Sent sync envelope to USB peer iPad: "));
    EXPECT_TRUE(log.contains("🚀 Transmitted to 2 peers (Wi-Fi: 1, USB: 1) successfully!"));
    EXPECT_EQ(host->broadcastStatus(), "Sync successful (to 2 devices)");
}

TEST_F(SyncTest, AFailedSendStopsNobodyElse)
{
    startSpied();
    countFinished();
    auto first = join("First");
    auto third = join("Third");
    host->setPeerAllowed("Ghost", true); // permitted, but not in the session: its send fails
    host->setPeerAllowed("Cable", true);
    host->setPeerAllowed("Gone", true);
    {
        std::lock_guard lock(usbMutex);
        usbAttached = {"Cable"};
    }
    // An explicit Wi-Fi list limits the sync to its members. "Cable" is attached and permitted but
    // not named, so the total is 3 with USB at 0. Ghost stands in the middle to show that the
    // remote after a failure is still served.
    host->syncToPeers(QList<PeerID> {first->peerID(), PeerID::create("Ghost"), third->peerID()});
    ASSERT_TRUE(waitIdle());
    for (auto* r : {first.get(), third.get()}) {
        ASSERT_TRUE(r->waitForCount("sync", 1));
        EXPECT_EQ(r->messagesOfType("sync_start").size(), 1) << "the group send failed, each got its own";
    }
    EXPECT_TRUE(log.contains("❌ Error processing config for broadcast: "));
    EXPECT_TRUE(log.contains("⚠️ Transmitted to 2 of 3 peers (Wi-Fi: 2, USB: 0)."));
    EXPECT_EQ(host->broadcastStatus(), "Error: Send failed (reached 2 of 3 devices)");
    // Reaching 2 of 3 devices is reported as an error, yet the time of the last sync is still set.
    const QString syncedAt = host->lastSyncTime();
    EXPECT_NE(syncedAt, "Unsynced");

    // A USB remote that is no longer attached is not counted as reached.
    finished = 0;
    // No Wi-Fi list and one cable name: that remote is the only target. It is permitted but
    // missing from usbAttached.
    host->syncToPeers(std::nullopt, QString("Gone"));
    ASSERT_TRUE(waitIdle());
    // Only the envelope is ruled out; a "sync_start" is allowed to have been handed over before
    // the failure.
    for (const auto& m : usbMessagesTo("Gone"))
        EXPECT_NE(m.value("type").toString(), "sync");
    EXPECT_TRUE(log.contains("❌ Error processing config for broadcast: USB peer Gone is not attached"));
    EXPECT_EQ(host->broadcastStatus(), "Error: Send failed");
}

TEST_F(SyncTest, AnEnvelopeTooLargeForACableFrameIsNotCountedAsSent)
{
    QList<ButtonConfig> pads;
    // 30 labels of 80,000 characters make 2,400,000 bytes before any other key is written.
    for (int i = 0; i < 30; ++i)
        pads << pad(1, i, "https://example.com", QString(80'000, QChar('x')));
    writeConfig(pads);
    startSpied();
    countFinished();
    host->setPeerAllowed("Cable", true);
    {
        std::lock_guard lock(usbMutex);
        usbAttached = {"Cable"};
    }
    host->syncToPeers(std::nullopt, QString("Cable"));
    ASSERT_TRUE(waitIdle());
    for (const auto& m : usbMessagesTo("Cable"))
        EXPECT_NE(m.value("type").toString(), "sync");
    EXPECT_TRUE(log.contains("larger than a frame carries"));
    EXPECT_EQ(host->broadcastStatus(), "Error: Send failed");
}

TEST_F(SyncTest, StatusTextsOfEveryOutcome)
{
    startSpied();
    countFinished();
    // Nobody permitted anywhere: skipped, the lock untouched.
    auto stranger = join("Stranger", false);
    // Waits on the status text and not with waitIdle, because a skipped sync never raises
    // finished.
    host->syncToPeers();
    ASSERT_TRUE(waitFor([&] { return host->broadcastStatus() == "Send skipped: No authorized peers"; }, 3000));
    EXPECT_TRUE(log.contains("⚠️ No authorized target peers. Sync skipped."));
    EXPECT_EQ(finished, 0);

    // A file that is no JSON, or no object, or nested too deep to copy and
    // write safely: an error, and nothing but sync_start.
    auto ipad = join("iPad");
    // Well-formed JSON with an object at the top and a "pads" array, so the 100,000 nested arrays
    // are the only reason to refuse it.
    const QByteArray deep = "{\"pads\":[],\"x\":" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}";
    for (const QByteArray& text : {QByteArray("{not json"), QByteArray("[1,2]"), deep}) {
        writeConfigText(text);
        finished = 0;
        // Empties what earlier rounds left, so that the single "sync_start" counted below belongs
        // to this file.
        ipad->remote.takeReceived();
        host->syncToPeers();
        ASSERT_TRUE(waitIdle());
        flush(*ipad);
        EXPECT_EQ(host->broadcastStatus(), "Error: Send failed") << text.left(40).toStdString();
        EXPECT_EQ(ipad->messagesOfType("sync_start").size(), 1);
        EXPECT_TRUE(ipad->messagesOfType("sync").isEmpty());
    }

    // A PAD array the cache cannot read: the cache stays, the envelope still goes.
    writeConfig({pad(1, 0, "https://example.com")});
    host->loadConfigCache();
    writeConfigText(R"({"pads":[{"page":1,"index":0,"actionURL":"Safari"},{"page":"x"}]})");
    finished = 0;
    host->syncToPeers();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(host->broadcastStatus(), "Sync successful (to 1 devices)");
    EXPECT_EQ(host->cachedButtonConfigs().value("btn_0").actionURL, "https://example.com");

    // No session and no USB remote: no job at all.
    host->stopForSleep();
    finished = 0;
    host->syncToPeers(QList<PeerID> {ipad->peerID()});
    // No job starts, so the status is again the only thing to wait for.
    ASSERT_TRUE(waitFor([&] { return host->broadcastStatus() == "Error: No session"; }, 3000));
    EXPECT_TRUE(log.contains("❌ No session available for broadcast."));
    EXPECT_FALSE(host->isBusyWithHeavyTask());
    EXPECT_EQ(finished, 0);
}

TEST_F(SyncTest, FallbackForWifiRemotesWhenThereIsNoFile)
{
    startSpied();
    countFinished();
    QFile::remove(storageRootPath() + "/config.json");
    auto a = join("A");
    auto b = join("B");
    host->setPeerAllowed("Cable", true);
    {
        std::lock_guard lock(usbMutex);
        usbAttached = {"Cable"};
    }
    host->syncToPeers();
    ASSERT_TRUE(waitIdle());
    for (auto* r : {a.get(), b.get()}) {
        ASSERT_TRUE(r->waitForCount("sync", 1));
        const QJsonObject fallback = r->messagesOfType("sync").front();
        const QJsonArray buttons = fallback.value("buttons").toArray();
        // 5 pages of 30 buttons. Entry 77 is on page 77 / 30 + 1 = 3 at index 77 - 60 = 17, and
        // its label counts from 1: "Button 3-18".
        ASSERT_EQ(buttons.size(), 150);
        EXPECT_EQ(buttons[0].toObject().value("label").toString(), "Button 1-1");
        EXPECT_EQ(buttons[149].toObject().value("label").toString(), "Button 5-30");
        EXPECT_EQ(buttons[77].toObject(), (QJsonObject {{"page", 3}, {"index", 17}, {"label", "Button 3-18"}, {"emoji", ""},
                                                        {"colorClass", "standby-gray"}, {"debounceMs", 250}, {"iconPath", ""},
                                                        {"style", "filled"}, {"fillColor", "standby-gray"},
                                                        {"borderColor", "clear"}, {"actionURL", ""}}));
        // The fallback is a lone "sync" with no "sync_start" ahead of it, unlike a sync made from
        // a file.
        EXPECT_TRUE(r->messagesOfType("sync_start").isEmpty());
    }
    EXPECT_TRUE(usbMessagesTo("Cable").isEmpty());
    EXPECT_TRUE(log.contains("❌ config.json not found in any path. Sending fallback."));
    EXPECT_TRUE(log.contains("[ID0200.006] Transmitted fallback config to 2 peers."));
    EXPECT_EQ(host->broadcastStatus(), "Sending: Fallback");

    // Only a USB remote: the fallback reaches nobody, and the status says so.
    finished = 0;
    host->syncToPeers(std::nullopt, QString("Cable"));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(host->broadcastStatus(), "Error: Send failed");

    // A config.json that is no regular file counts as none: a FIFO would
    // block the job, /dev/zero would fill the memory.
    const QString path = storageRootPath() + "/config.json";
    // Remote A already holds one fallback. The sync for the cable alone did not reach it, so the
    // two rounds below bring its count to 2 and then 3.
    int fallbacks = 1;
    for (const char* kind : {"fifo", "/dev/zero"}) {
        SCOPED_TRACE(kind);
        QFile::remove(path);
        ASSERT_TRUE(placeIrregularFile(path, kind));
        // The log keeps the lines of earlier rounds, so the check is for one more than before and
        // not for a fixed number.
        const int before = log.count("❌ config.json not found in any path. Sending fallback.");
        finished = 0;
        host->syncToPeers();
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(log.count("❌ config.json not found in any path. Sending fallback."), before + 1);
        EXPECT_EQ(host->broadcastStatus(), "Sending: Fallback");
        EXPECT_TRUE(a->waitForCount("sync", ++fallbacks));
    }
}

// The lock is a count: the test takes it once and two syncs overlap with it. If a job cleared the
// lock instead of giving back its own share, the host would look idle while the other task still
// runs.
TEST_F(SyncTest, TheLockIsHeldWhileTheJobRunsAndOverlapsCount)
{
    startSpied();
    countFinished();
    auto ipad = join("iPad");
    host->acquireHeavyTaskLock(); // another heavy task
    host->syncToPeers();
    host->syncToPeers();
    ASSERT_TRUE(waitFor([&] { return finished == 2; }, 3000));
    // Lets work still queued after the second signal run, so that a release too many would show in
    // the next check.
    spin(10);
    EXPECT_TRUE(host->isBusyWithHeavyTask()) << "the other task still holds it";
    host->releaseHeavyTaskLock();
    EXPECT_FALSE(host->isBusyWithHeavyTask());
}

// Nothing here calls syncToPeers: giving permission to a remote that is already connected starts
// the sync by itself.
TEST_F(SyncTest, PermittingAConnectedRemoteSyncsIt)
{
    startSpied();
    countFinished();
    auto ipad = join("iPad", false);
    host->setPeerAllowed("iPad", true);
    ASSERT_TRUE(ipad->waitForCount("sync", 1));
    // The envelope can arrive before the job has ended, so the status is read only once the host
    // is idle.
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(host->broadcastStatus(), "Sync successful (to 1 devices)");
}
