/*
 * Checks how a router splits messages and audio levels between USB tunnels and Wi-Fi. Fake devices
 * behind a fake daemon supply the tunnels, while lambdas stand in for Wi-Fi and record the names
 * handed to them. A remote is reached by cable only once its handshake has named it.
 */
#include "link/usb/PeerRouter.h"

#include "UsbTestUtil.h"

#include <gtest/gtest.h>

using namespace kestrune;
using namespace kestrune::test;

TEST(PeerRouter, ChoosesUsbForNamedCableRemotes)
{
    UsbHarness h;
    h.allowed << "Both";
    ASSERT_TRUE(h.startMonitoring());
    FakeRemoteDevice both("Both"), unnamed("Unnamed");
    unnamed.setAutoHandshake(false);
    ASSERT_TRUE(h.attachAndHandshake(1, both));
    h.daemon->attach(2, "S2", &unnamed);
    ASSERT_TRUE(waitFor([&] { return h.hasTunnel(2); }, 4000));

    PeerRouter router(*h.host);
    QList<QString> wifi;
    auto fallback = [&](const QString& name, const QByteArray&) { wifi << name; };
    router.send(R"({"type":"trigger_ack"})", "Both", fallback);
    EXPECT_TRUE(awaitMessage(both, "trigger_ack", 2000));
    router.send(R"({"type":"trigger_ack"})", "Unnamed", fallback); // attached, but not named yet
    EXPECT_EQ(wifi, QList<QString>{"Unnamed"});
    EXPECT_EQ(unnamed.countMessages("trigger_ack"), 0);

    // Without a fallback the Wi-Fi side set at start-up sends.
    QList<QString> viaSide;
    // The count given here feeds totalPeerCount(); the nameless tunnel adds nothing to it.
    router.setWifiSide({[] { return 2; }, [&](const QString& n, const QByteArray&) { viaSide << n; }});
    router.send("x", "Elsewhere");
    EXPECT_EQ(viaSide, QList<QString>{"Elsewhere"});
    EXPECT_EQ(router.totalPeerCount(), 3); // two Wi-Fi peers + one permitted USB remote

    QSet<QString> skip;
    router.broadcastAudioLevels(1.0f, 0.0f, [&](const QSet<QString>& names) { skip = names; });
    EXPECT_EQ(skip, QSet<QString>{"Both"});
    // One byte per level follows the leading 56: 1.0 becomes FF and 0.0 becomes 00.
    EXPECT_TRUE(awaitPayload(both, QByteArray::fromHex("56FF00"), 2000));
}

TEST(PeerRouter, NoUsbRemotes)
{
    UsbHarness h;
    PeerRouter router(*h.host);
    EXPECT_EQ(router.totalPeerCount(), 0); // no Wi-Fi side: the USB count alone
    bool called = false;
    // Starts filled, so the last check proves that the callback ran with an empty set.
    QSet<QString> names{"stale"};
    router.broadcastAudioLevels(0.3f, 0.3f, [&](const QSet<QString>& n) {
        called = true;
        names = n;
    });
    EXPECT_TRUE(called);
    EXPECT_TRUE(names.isEmpty());
}
