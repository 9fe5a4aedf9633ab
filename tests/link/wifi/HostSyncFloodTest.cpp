// A permitted remote that asks for a sync over and over: one sync at a time
// for that remote, the requests that wait folded into it, over Wi-Fi and over
// the cable, with the remote's pings still answered.
#include "CableRig.h"
#include "IntakeFixture.h"

#include <atomic>
#include <thread>

using namespace kestrune;
using namespace kestrune::test;

namespace {

constexpr int floodSize = 300;

QByteArray bytes(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

// A request as a remote with a full icon cache sends it.
QByteArray syncRequest()
{
    QJsonArray icons;
    for (int i = 0; i < 300; ++i)
        icons << QString("uploads/icons/btn_%1_auto_1.png").arg(i);
    return bytes({{"type", "sync_request"}, {"cachedIcons", icons}});
}

// The "sync_start" and "sync" messages among types, in order, as one text.
std::string syncTurns(const QStringList& types)
{
    QStringList out;
    for (const QString& t : types)
        if (t == "sync_start" || t == "sync")
            out << t;
    return out.join(' ').toStdString();
}

// Syncs that never overlap: each "sync_start" has its "sync" before the next.
std::string turnsOf(int syncs)
{
    QStringList out;
    for (int i = 0; i < syncs; ++i)
        out << "sync_start" << "sync";
    return out.join(' ').toStdString();
}

class SyncFlood : public IntakeTest {
protected:
    void SetUp() override
    {
        IntakeTest::SetUp();
        QList<ButtonConfig> pads;
        for (int i = 0; i < 300; ++i)
            pads << pad(1 + i / 30, i % 30, QString("https://example.com/%1").arg(i), QString("PAD %1").arg(i));
        writeConfig(pads);
        startSpied();
    }

    // Until no sync runs and none is about to start.
    void settle()
    {
        for (int quiet = 0; quiet < 3;) {
            ASSERT_TRUE(waitFor([&] { return !host->isBusyWithHeavyTask(); }, 10000));
            spin(30);
            quiet = host->isBusyWithHeavyTask() ? 0 : quiet + 1;
        }
    }

    QStringList wifiTypes(FakeRemote& r)
    {
        QStringList out;
        for (const QJsonObject& m : r.messages())
            out << m.value("type").toString();
        return out;
    }
    QStringList usbTypes(const QString& name)
    {
        QStringList out;
        for (const QJsonObject& m : usbMessagesTo(name))
            out << m.value("type").toString();
        return out;
    }
};

} // namespace

TEST_F(SyncFlood, AWifiFloodIsOneSyncForThatRemote)
{
    auto ipad = join("iPad");
    auto other = join("Other");
    // The whole flood reaches the intake before the main thread turns once.
    const QByteArray request = syncRequest();
    for (int i = 0; i < floodSize; ++i)
        ASSERT_TRUE(ipad->remote.send(request));
    ASSERT_TRUE(other->remote.send(request));
    transport->drain();
    settle();
    flush(*ipad);
    EXPECT_EQ(syncTurns(wifiTypes(*ipad)), turnsOf(1));
    EXPECT_EQ(log.count("📥 Sync requested (Cached icons: 300) from iPad"), 1);
    // Another remote's request waits in a queue of its own.
    flush(*other);
    EXPECT_EQ(syncTurns(wifiTypes(*other)), turnsOf(1));

    // Once that sync is over, the next request has one of its own.
    ASSERT_TRUE(ipad->remote.send(request));
    transport->drain();
    settle();
    flush(*ipad);
    EXPECT_EQ(syncTurns(wifiTypes(*ipad)), turnsOf(2));
}

TEST_F(SyncFlood, ACableFloodReadInOneGoIsOneSync)
{
    host->setPeerAllowed("Cable", true);
    {
        std::lock_guard lock(usbMutex);
        usbAttached = {"Cable"};
    }
    // As the USB host hands over one read of the cable: every packet before
    // anything they queue runs.
    const QByteArray request = syncRequest();
    for (int i = 0; i < floodSize; ++i)
        host->handleUSBData("Cable", request);
    settle();
    EXPECT_EQ(syncTurns(usbTypes("Cable")), turnsOf(1));
    EXPECT_EQ(log.count("📥 USB Sync requested (Cached icons: 300) from Cable"), 1);

    host->handleUSBData("Cable", request);
    settle();
    EXPECT_EQ(syncTurns(usbTypes("Cable")), turnsOf(2));
}

// The remote behind the fake daemon floods the cable, then pings: the pong
// comes, the syncs never overlap, and they are a handful, not one a request.
TEST_F(SyncFlood, ACableFloodEndToEndStillAnswersPings)
{
    CableRig cable;
    cable.connect(*host);
    FakeRemoteDevice& device = cable.device;
    device.clearReceived();

    QByteArray flood;
    const QByteArray frame = FakeRemoteDevice::frame(syncRequest());
    for (int i = 0; i < floodSize; ++i)
        flood += frame;
    // From a thread of the remote's own: the host reads only as fast as its
    // main thread, which must keep turning.
    std::atomic<bool> sent {false};
    std::thread remote([&] {
        sent = device.sendRaw(flood) && device.sendJson({{"type", "ping"}});
    });
    const bool pong = waitFor([&] { return device.countMessages("pong") == 1; }, 10000);
    remote.join();
    ASSERT_TRUE(sent);
    ASSERT_TRUE(pong);
    settle();
    QStringList types;
    for (const QByteArray& payload : device.received())
        types << QString::fromStdString(nlohmann::json::parse(payload.toStdString(), nullptr, false).value("type", ""));
    const std::string turns = syncTurns(types);
    const auto syncs = std::count(turns.begin(), turns.end(), ' ') / 2 + 1;
    EXPECT_EQ(turns, turnsOf(int(syncs)));
    EXPECT_LE(syncs, 10) << "a sync for every request";
    EXPECT_EQ(device.badFrames(), 0);
    host.reset(); // before the USB host it points at
}
