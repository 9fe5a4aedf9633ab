// The USB intake: through its entry point, and end to end with a remote
// behind the fake usbmuxd tied to the host as the application ties them.
#include "CableRig.h"
#include "IntakeFixture.h"

#include "core/DataFolder.h"

using namespace kestrune;
using namespace kestrune::test;

namespace {
QByteArray bytes(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}
} // namespace

TEST_F(IntakeTest, UsbIntakeRulesDifferFromWifi)
{
    writeConfig({pad(1, 0, "https://example.com")});
    startSpied();
    host->setPeerAllowed("Cable", true);
    {
        std::lock_guard lock(usbMutex);
        usbAttached = {"Cable"};
    }
    // No warm-up: a press right after the start is carried out.
    host->handleUSBData("Cable", bytes({{"type", "trigger"}, {"buttonId", "btn_0"}, {"targetUrl", "url"}}));
    // The immediate handlers run on the calling thread, at once.
    host->handleUSBData("Cable", bytes({{"type", "mouse_click"}, {"clickButton", "right"}}));
    EXPECT_EQ(recorded(), QStringList {"click - right"});
    flushMain();
    EXPECT_EQ(recorded(), (QStringList {"click - right", "trigger btn_0 https://example.com Cable"}));
    ASSERT_EQ(usbMessagesTo("Cable").size(), 1);
    EXPECT_EQ(usbMessagesTo("Cable")[0].value("type").toString(), "trigger_ack");
    EXPECT_FALSE(log.contains("Warm-up"));

    // Gestures that are no shortcut, "auth_request" and heartbeats: nothing, no line.
    clearRecorded();
    log.clear();
    host->handleUSBData("Cable", bytes({{"type", "trackpad_gesture"}, {"targetUrl", "sys://macro?id=1"}}));
    host->handleUSBData("Cable", bytes({{"type", "trackpad_gesture"}, {"targetUrl", "sys://none"}}));
    host->handleUSBData("Cable", bytes({{"type", "trackpad_gesture"}, {"targetUrl", "sys://shortcut?key=a"}}));
    host->handleUSBData("Cable", bytes({{"type", "auth_request"}}));
    host->handleUSBData("Cable", bytes({{"type", "workspace_restore"}, {"workspaceName", "Desk"}}));
    flushMain();
    EXPECT_EQ(recorded(), (QStringList {"gesture sys://shortcut?key=a", "restore sys://workspace/restore?preset=Desk Cable"}));
    for (const QString& line : log.lines()) // the advertiser's own refresh may come meanwhile
        EXPECT_TRUE(line.startsWith("📡")) << line.toStdString();
    EXPECT_EQ(usbMessagesTo("Cable").size(), 1);

    // Busy: presses vanish, a sync request leaves one line.
    host->acquireHeavyTaskLock();
    host->handleUSBData("Cable", bytes({{"type", "trigger"}, {"buttonId", "btn_0"}, {"targetUrl", "url"}}));
    host->handleUSBData("Cable", bytes({{"type", "sync_request"}}));
    host->handleUSBData("Cable", bytes({{"type", "mouse_drag_start"}}));
    flushMain();
    EXPECT_TRUE(log.contains("🧭 [DIAG] USB sync_request dropped: host busy with heavy task (Cable)"));
    EXPECT_FALSE(log.contains("Dropped packet 'trigger'"));
    EXPECT_EQ(recorded().last(), "dragStart");
    host->releaseHeavyTaskLock();
}

TEST_F(IntakeTest, UsbRemoteThatIsNotPermitted)
{
    startSpied();
    ASSERT_TRUE(writeFile(storageRootPath() + "/uploads/icons/btn_0.png", "PNG"));
    for (const char* type : {"icon_request", "trigger", "mouse_move", "display_blackout", "workspace_restore"})
        host->handleUSBData("Guest", bytes({{"type", type}, {"iconPath", "uploads/icons/btn_0.png"}, {"buttonId", "btn_0"},
                                            {"targetUrl", "x"}, {"dx", 1}, {"dy", 1}, {"targetDisplay", 0},
                                            {"workspaceName", "Desk"}}));
    host->handleUSBData("Guest", bytes({{"type", "sync_request"}}));
    host->handleUSBData("Guest", QByteArray("\xff\xfe garbage", 10));
    const QByteArray deep = R"({"type":"sync_request","more":)" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}";
    host->handleUSBData("Guest", deep);
    flushMain();
    EXPECT_TRUE(recorded().isEmpty());
    EXPECT_TRUE(usbMessagesTo("Guest").isEmpty());
    EXPECT_TRUE(log.contains("🧭 [DIAG] USB sync_request dropped: peer not allowed (Guest)"));
    EXPECT_EQ(log.count("🚫 Blocked USB packet '"), 5);
    EXPECT_EQ(log.count("⚠️ Dropped unreadable USB packet (10 bytes) from Guest"), 1);
    EXPECT_EQ(log.count(QString("⚠️ Dropped unreadable USB packet (%1 bytes) from Guest: not valid JSON: nested deeper "
                                "than 256 levels").arg(deep.size())), 1);
}

TEST_F(IntakeTest, UsbSyncRequestSyncsOnlyThatRemote)
{
    writeConfig({pad(1, 0, "https://example.com")});
    startSpied();
    auto ipad = join("iPad");
    host->setPeerAllowed("Cable", true);
    {
        std::lock_guard lock(usbMutex);
        usbAttached = {"Cable", "Other"};
    }
    host->setPeerAllowed("Other", true);
    host->handleUSBData("Cable", bytes({{"type", "sync_request"}, {"cachedIcons", QJsonArray {"a", "b", "c"}}}));
    ASSERT_TRUE(waitFor([&] { return usbMessagesTo("Cable").size() == 2; }, 3000));
    ASSERT_TRUE(waitFor([&] { return !host->isBusyWithHeavyTask(); }, 3000));
    EXPECT_TRUE(log.contains("📥 USB Sync requested (Cached icons: 3) from Cable"));
    EXPECT_EQ(usbMessagesTo("Cable")[0].value("type").toString(), "sync_start");
    EXPECT_EQ(usbMessagesTo("Cable")[1].value("type").toString(), "sync");
    EXPECT_TRUE(usbMessagesTo("Other").isEmpty());
    flush(*ipad);
    EXPECT_TRUE(ipad->messagesOfType("sync").isEmpty());
    EXPECT_EQ(host->broadcastStatus(), "Sync successful (to 1 devices)");
}

// The USB host and the peer host tied together, a remote behind the fake daemon.
TEST_F(IntakeTest, CableRemoteEndToEnd)
{
    writeConfig({pad(1, 0, "https://example.com")});
    startSpied();
    CableRig cable;
    cable.connect(*host);
    FakeRemoteDevice& device = cable.device;

    // A press over the cable is carried out and acknowledged over the cable.
    ASSERT_TRUE(device.sendJson({{"type", "trigger"}, {"buttonId", "btn_0"}, {"targetUrl", "url"}}));
    ASSERT_TRUE(waitFor([&] { return device.countMessages("trigger_ack") == 1; }, 4000));
    EXPECT_TRUE(recorded().contains("trigger btn_0 https://example.com Desk iPad"));

    // A sync: "sync_start", then the envelope with every action reduced.
    ASSERT_TRUE(device.sendJson({{"type", "sync_request"}}));
    const auto envelope = [&]() -> std::optional<nlohmann::json> {
        if (!waitFor([&] { return device.countMessages("sync") == 1; }, 4000))
            return std::nullopt;
        return device.waitForMessage("sync", 0);
    }();
    ASSERT_TRUE(envelope);
    EXPECT_EQ(device.countMessages("sync_start"), 1);
    EXPECT_EQ((*envelope)["pads"][0]["actionURL"], "url");
    EXPECT_EQ(device.badFrames(), 0);
    ASSERT_TRUE(waitFor([&] { return !host->isBusyWithHeavyTask(); }, 3000));

    // An icon, answered over the cable it was asked on.
    const QByteArray png("\x89PNG\r\n\x1a\nicon-bytes", 18);
    writeFile(storageRootPath() + "/uploads/icons/btn_0.png", png);
    ASSERT_TRUE(device.sendJson({{"type", "icon_request"}, {"iconPath", "uploads/icons/btn_0.png"}}));
    ASSERT_TRUE(waitFor([&] { return device.countMessages("icon_response") == 1; }, 4000));
    const auto icon = device.waitForMessage("icon_response", 0);
    ASSERT_TRUE(icon);
    EXPECT_EQ((*icon)["iconPath"], "uploads/icons/btn_0.png");
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString((*icon)["iconData"].get<std::string>())), png);
    host.reset(); // before the USB host it points at
}
