// The popover drawn from a real peer host with remotes on the in-process
// session and a remote on the fake USB device.
#include "ShellTestSupport.h"

#include "app/HostMenuView.h"
#include "app/PopoverWindow.h"
#include "link/wifi/HostWiring.h"
#include "core/Settings.h"

using namespace kestrune;
using namespace kestrune::test;
using P = HostMenuPalette;

namespace {

// Exercises the host menu popover against a live MultipeerHostManager and a USB host whose daemon
// is a fake, so that row states come from real connections and permissions. SetUp brings up the
// wireless side, then USB, and builds the view over both. A test changes the host's state, calls
// shot() to refresh, size and paint the view, then takes coordinates from currentLayout() to
// sample pixels or to click. Clicks travel back through the view into the host, where the tests
// check permissions, log lines and the restart flag.
struct PopoverFixture : ::testing::Test {
    TempHome home;
    LogCapture log;
    InProcessTransportScope transport;
    FakeUsbSide usbSide;
    std::unique_ptr<MultipeerHostManager> host;
    std::unique_ptr<HostMenuView> view;

    // A failed ASSERT here makes googletest skip the test body but still run TearDown, which copes
    // because resetting an empty unique_ptr does nothing. The wait for one listener ensures that
    // the USB side is subscribed before a test attaches a device.
    void SetUp() override
    {
        host = std::make_unique<MultipeerHostManager>(hostOptions());
        ASSERT_TRUE(waitFor([&] { return host->isAdvertising(); }, 3000));
        connectUSBHost(*host, *usbSide.usb);
        usbSide.usb->startMonitoring();
        ASSERT_TRUE(usbSide.daemon->waitForListeners(1, 3000));
        view = std::make_unique<HostMenuView>(*host, *usbSide.usb);
    }
    void TearDown() override
    {
        // The view was built over *host, so it goes first.
        view.reset();
        host.reset();
    }
    QImage shot()
    {
        // Refresh comes before sizing because the fitting height depends on the rows shown. A
        // fitting height of 300 gives a 420 high popover, 433.2 gives 434.
        view->refresh();
        view->resize(PopoverWindow::popoverWidth, PopoverWindow::heightFor(view->fittingHeight()));
        return render(*view);
    }
    // Gives -1 for a name that isn't listed, and callers use the result directly as an index, so
    // the name must be in the model.
    int rowOf(const QString& name) const { return int(view->model().deviceNames().indexOf(name)); }
    QPointF titleDot() const
    {
        const QRectF t = view->currentLayout().title;
        return {t.left() + 5, t.center().y()};
    }
};

} // namespace

TEST_F(PopoverFixture, NoRemoteYet)
{
    const QImage img = shot();
    saveScreenshot(img, "popover-empty.png");
    const HostMenuLayout& l = view->currentLayout();
    EXPECT_TRUE(l.rows.isEmpty());
    // Fatal on purpose: helpButton is dereferenced below.
    ASSERT_TRUE(l.helpButton && l.waitingText);
    EXPECT_TRUE(near(pixel(img, titleDot()), P::orange(), 12));
    EXPECT_TRUE(near(pixel(img, {4, 4}), P::bgColor(), 2)) << "the background reaches the edges";
    EXPECT_TRUE(near(pixel(img, l.devicesCard.topLeft() + QPointF(6, 6)), P::cardBg(), 3));
    EXPECT_TRUE(anyPixelNear(img, *l.helpButton, P::orange(), 60));
    EXPECT_EQ(view->model().connectedText(), "0 Connected");
    EXPECT_EQ(view->model().totalText(), "Total: 0");
    // Fitting height: the popover opens taller than 420 only when its content needs it.
    EXPECT_EQ(PopoverWindow::heightFor(view->fittingHeight()), std::max(420, int(std::ceil(view->fittingHeight()))));
}

TEST_F(PopoverFixture, RowsPermitBlockAndHistory)
{
    // A Wi-Fi remote not permitted, a permitted remote on the cable, a known offline one of each kind.
    FakeRemote air(*transport.transport, "iPad Air");
    ASSERT_TRUE(air.connect());
    ASSERT_TRUE(waitFor([&] { return host->connectedPeers().size() == 1; }, 3000));
    // A decision about a name that isn't connected still makes it known, which is where the
    // standby and offline rows come from. Studio iPad is permitted before its cable is attached,
    // so the USB side can count it as allowed once it connects.
    host->setPeerAllowed("Studio iPad", true);
    host->setPeerAllowed("Standby Pad", true);
    host->setPeerAllowed("old phone", false);
    FakeRemoteDevice cable("Studio iPad");
    usbSide.daemon->attach(3, "SERIAL-3", &cable);
    ASSERT_TRUE(waitFor([&] { return usbSide.usb->allowedPeerCount() == 1; }, 3000));

    QImage img = shot();
    const HostMenuModel m = view->model();
    // The order is case-sensitive: capital S sorts before i and o, and "Sta" before "Stu". The
    // fixed indices 0 to 3 below rely on it.
    EXPECT_EQ(m.deviceNames(), (QStringList {"Standby Pad", "Studio iPad", "iPad Air", "old phone"}));
    // iPad Air on Wi-Fi and Studio iPad on the cable. A remote counts as connected even while it
    // is muted.
    EXPECT_EQ(m.connectedCount(), 2);
    const QList<DeviceRow> rows = m.deviceRows();
    EXPECT_EQ(rows[0].state, DeviceRowState::Standby);
    EXPECT_EQ(rows[1].state, DeviceRowState::USBPermitted);
    EXPECT_EQ(rows[2].state, DeviceRowState::Muted);
    EXPECT_EQ(rows[3].state, DeviceRowState::Offline);
    EXPECT_TRUE(near(pixel(img, titleDot()), P::neonGreen(), 12));
    const HostMenuLayout& l = view->currentLayout();
    ASSERT_EQ(l.rows.size(), 4);
    EXPECT_FALSE(l.helpButton);
    // Badge fill at its left padding: green tint when permitted, a grey one when blocked.
    auto badgeFill = [&](int row) { return pixel(img, QPointF(l.rows[row].badge.left() + 2.5, l.rows[row].badge.center().y())); };
    EXPECT_TRUE(near(badgeFill(1), blend(P::cardBg(), P::neonGreen(), 0.12), 8));
    EXPECT_TRUE(near(badgeFill(2), blend(P::cardBg(), Qt::white, 0.06), 8));
    // The icons: green for the cable and the Wi-Fi remote, orange standby, grey offline.
    EXPECT_TRUE(anyPixelNear(img, l.rows[1].icon, P::neonGreen(), 40));
    EXPECT_TRUE(anyPixelNear(img, l.rows[0].icon, P::orange(), 40));
    // The wider tolerance makes this negative check stricter, since even a vaguely green pixel
    // fails it.
    EXPECT_FALSE(anyPixelNear(img, l.rows[3].icon, P::neonGreen(), 60));

    // Permit the Wi-Fi remote from its badge: it hears so, and the row turns ONLINE.
    click(*view, l.rows[rowOf("iPad Air")].badge.center());
    EXPECT_TRUE(host->allowedPeers().contains("iPad Air"));
    EXPECT_TRUE(log.contains("✅ Authorized peer: iPad Air"));
    // The answer reaches the remote through the session, so it is waited for, while the host's own
    // list is checked right after the click.
    ASSERT_TRUE(waitFor([&] { return air.authAnswers().contains(true); }, 3000));
    EXPECT_EQ(view->model().deviceRows()[rowOf("iPad Air")].state, DeviceRowState::Online);
    // Block the cable remote: the badge and name colour change at once.
    click(*view, view->currentLayout().rows[rowOf("Studio iPad")].badge.center());
    EXPECT_FALSE(host->allowedPeers().contains("Studio iPad"));
    EXPECT_TRUE(log.contains("🚫 De-authorized peer: Studio iPad"));
    EXPECT_EQ(view->model().deviceRows()[rowOf("Studio iPad")].state, DeviceRowState::USBBlocked);
    // Blocking a remote keeps it among the known peers: three names set above plus iPad Air.
    EXPECT_EQ(Settings::shared().value(MultipeerHostManager::knownPeersKey).toStringList().size(), 4);
    // A click beside the badge does nothing.
    const QRectF nameRect = view->currentLayout().rows[rowOf("old phone")].name;
    click(*view, nameRect.center());
    EXPECT_FALSE(host->allowedPeers().contains("old phone"));

    // History: newest first, at most 30 rows, the total keeps counting.
    for (int i = 0; i < 32; ++i)
        host->logTrigger(QString("btn_%1").arg(i), QString("Target %1 with a long name that will not fit in the row").arg(i), "OK");
    host->setTotalTriggersCount(32);
    img = shot();
    saveScreenshot(img, "popover.png");
    const QList<TriggerLogItem> logs = view->model().snapshot().triggerLogs;
    // Of the 32 entries btn_0 to btn_31, the two oldest have dropped out. The front one is btn_31,
    // listed under a readable label instead of its raw id.
    ASSERT_EQ(logs.size(), 30);
    EXPECT_EQ(logs.front().buttonId, "B2-P2: PAD 2");
    EXPECT_EQ(view->model().totalText(), "Total: 32");
    const HostMenuLayout& l2 = view->currentLayout();
    // The content must overflow the viewport, or the check below for rows painted outside it would
    // prove nothing.
    EXPECT_GT(l2.historyContentHeight, l2.historyViewport.height());
    const QRectF firstRow(l2.historyViewport.left(), l2.historyViewport.top(), l2.historyViewport.width(), l2.historyRowHeight);
    EXPECT_TRUE(anyPixelNear(img, firstRow, P::accentRed(), 50)) << "the PAD column";
    EXPECT_TRUE(anyPixelNear(img, firstRow, P::neonGreen(), 50)) << "the status column";
    EXPECT_TRUE(near(pixel(img, {l2.historyViewport.left() + 2, l2.historyViewport.bottom() + 4}), P::cardBg(), 3))
        << "rows stay inside their scroll area";
    // The cable device is a local of this test and is destroyed before the fixture's daemon, so it
    // is detached and its tunnels are closed while it still exists.
    usbSide.daemon->detach(3);
    ASSERT_TRUE(cable.waitForNoOpenTunnel(3000));
}

TEST_F(PopoverFixture, CommandsReachTheirCallers)
{
    int opened = 0, quit = 0;
    view->onOpenEditor = [&] { ++opened; };
    view->onQuit = [&] { ++quit; };
    // The image isn't needed, but the view must be refreshed and sized before its buttons are
    // clicked.
    shot();
    const HostMenuLayout& l = view->currentLayout();
    click(*view, l.openEditorButton.center());
    click(*view, l.quitButton.center());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(quit, 1);
    click(*view, l.restartButton.center());
    // Waiting for the flag puts the second click inside the running restart. Without it, that
    // click could come before the restart had begun.
    ASSERT_TRUE(waitFor([&] { return host->isRestartingNetwork(); }, 3000));
    click(*view, l.restartButton.center()); // ignored while one runs
    ASSERT_TRUE(waitFor([&] { return !host->isRestartingNetwork(); }, 5000));
    // Counted once the restart is over; a second click that got through would add another line.
    EXPECT_EQ(log.lines().filter("Auto-recovery: Reinitializing").size(), 1);
    EXPECT_EQ(HostMenuView::localNetworkHelpAddresses().size(), 2);
}
