// The delegate in this process: launch, the editor window's life, the keys,
// the USB hooks, sleep and wake, and the order of termination.
#include "ShellTestSupport.h"

#include "app/AppDelegate.h"
#include "app/MainHostView.h"
#include "app/PopoverWindow.h"
#include "core/Settings.h"
#include "link/usb/USBMuxHostManager.h"

#include <QKeyEvent>
#include <QMessageBox>

using namespace kestrune;
using namespace kestrune::test;

namespace {

// The delegate is declared last and TearDown resets it first, so it goes while the home, the log,
// the transport and the socket directory it was launched with still exist.
struct DelegateFixture : ::testing::Test {
    TempHome home;
    LogCapture log;
    InProcessTransportScope transport;
    QTemporaryDir muxDir;
    // Borrowed from the object the factory in launch hands over as a unique_ptr. It is null until
    // that factory has run, and it is not cleared when the delegate goes.
    SleepWake* sleepWake = nullptr;
    std::unique_ptr<AppDelegate> delegate;

    // Runs before any launch, because launching starts the USB monitoring. Nothing creates "none"
    // in the new temporary directory, so there is no socket to connect to.
    void SetUp() override
    {
        // The shared USB host of this test process talks to no daemon.
        qputenv("USBMUXD_SOCKET_ADDRESS", ("UNIX:" + muxDir.path() + "/none").toLocal8Bit());
    }
    void TearDown() override { delegate.reset(); }
    // A test that launches twice must reset the delegate in between: make_unique builds the new
    // one before the assignment destroys the old one, so both would be alive for a moment.
    AppDelegate& launch(std::optional<bool> tray = false)
    {
        AppDelegateOptions o;
        o.host = hostOptions();
        o.makeSleepWake = [this] {
            auto s = std::make_unique<SleepWake>();
            sleepWake = s.get();
            return s;
        };
        o.trayAvailable = tray;
        // Shortens the wait for the wake test. The log line that test looks for still speaks of
        // 1.5s, since its wording does not follow this value.
        o.usbWakeRestartDelay = std::chrono::milliseconds(60);
        o.listenForReopen = false;
        delegate = std::make_unique<AppDelegate>(o);
        delegate->applicationDidFinishLaunching();
        return *delegate;
    }
    // Gives the index of the first captured line that contains the fragment, or -1 when there is
    // none. Order checks need a test for 0 or more on the earlier line too, since -1 is less than
    // any real index.
    int lineOf(const QString& fragment) const
    {
        const QStringList lines = log.lines();
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].contains(fragment))
                return i;
        return -1;
    }
    // Hands the key press straight to the widget and returns after it is handled, so neither
    // keyboard focus nor an event loop is needed. No key release follows.
    static void sendCtrl(QWidget* w, int key, Qt::KeyboardModifiers extra = {})
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier | extra);
        QCoreApplication::sendEvent(w, &press);
    }
};

} // namespace

TEST_F(DelegateFixture, FreshLaunchOpensTheEditorOnceAndWiresUsbFirst)
{
    // A tray is there, yet the window opens, because the fresh home does not hold the first-launch
    // flag. The launch sets it, which the check on hasLaunchedBeforeKey shows.
    AppDelegate& d = launch(true);
    EXPECT_EQ(AppDelegate::shared(), &d);
    ASSERT_TRUE(d.editorWindow());
    EXPECT_EQ(d.editorWindow()->windowTitle(), "KESTRUNE - PAD Assign Editor (v1.0.0 Build 7)");
    EXPECT_TRUE(Settings::shared().value(AppDelegate::hasLaunchedBeforeKey).toBool());
    EXPECT_GE(d.editorWindow()->width(), 988);
    const int monitoring = lineOf("[USBMuxHostManager] USB device monitoring started");
    const int launched = lineOf("[ID0400.001] KESTRUNE MenuBar Host successfully launched!");
    // Without this check a missing monitoring line would give -1 and the comparison below would
    // still pass.
    EXPECT_GE(monitoring, 0);
    EXPECT_GT(launched, monitoring);
    // The USB hooks judge by the permitted names, exactly.
    d.hostManager().setPeerAllowed("Studio iPad", true);
    ASSERT_TRUE(USBMuxHostManager::shared().isPeerAllowed);
    EXPECT_TRUE(USBMuxHostManager::shared().isPeerAllowed("Studio iPad"));
    EXPECT_FALSE(USBMuxHostManager::shared().isPeerAllowed("studio ipad"));

    // The next launch with a tray opens nothing.
    delegate.reset();
    EXPECT_EQ(AppDelegate::shared(), nullptr);
    EXPECT_FALSE(USBMuxHostManager::shared().isPeerAllowed) << "no hook outlives the delegate";
    // The flag written by the first launch has to outlast this reset; otherwise the second launch
    // would count as a first one and open the window.
    Settings::resetShared();
    EXPECT_FALSE(launch(true).editorWindow());
}

TEST_F(DelegateFixture, WithoutATrayTheWindowOpensAndItsHeaderReachesThePopover)
{
    // Set before the launch, so that the missing tray is the reason the window opens and not a
    // first start.
    Settings::shared().setValue(AppDelegate::hasLaunchedBeforeKey, true);
    AppDelegate& d = launch(false);
    ASSERT_TRUE(d.editorWindow());
    EXPECT_FALSE(Settings::shared().value(AppDelegate::hasShownBackgroundNoticeKey).toBool());
    MainHostView* root = d.editorWindow()->rootView();
    const auto menu = root->headerLayout().hostMenu;
    ASSERT_TRUE(menu);
    // Goes through the header's own hit area, so the visible popover proves that the click travels
    // from the view to the delegate.
    click(*root, menu->center());
    ASSERT_TRUE(d.popover()->isVisible());
    EXPECT_EQ(d.popover()->width(), 320);
    EXPECT_GE(d.popover()->height(), 420);
    d.togglePopoverAt(std::nullopt);
    EXPECT_FALSE(d.popover()->isVisible());
}

TEST_F(DelegateFixture, CtrlQClosesTheWindowOnlyAndTheNoticeComesOnce)
{
    AppDelegate& d = launch(false);
    // A QPointer turns null when its object is destroyed. That lets the test tell the delegate
    // letting go of the window from the window's actual deletion.
    QPointer<EditorWindow> first = d.editorWindow();
    ASSERT_TRUE(first);
    int closed = 0;
    QObject::connect(&d, &AppDelegate::editorWindowClosed, [&closed] { ++closed; });
    sendCtrl(first, Qt::Key_Q, Qt::ShiftModifier); // Ctrl+Shift+Q passes
    EXPECT_EQ(closed, 0);
    sendCtrl(first, Qt::Key_Q);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(d.editorWindow());
    EXPECT_TRUE(Settings::shared().value(AppDelegate::hasShownBackgroundNoticeKey).toBool());
    // The delegate has already dropped the window here, but the object may still wait for
    // deletion, so its pointer is checked after the events have run.
    QApplication::processEvents();
    EXPECT_FALSE(first) << "the window and its view are gone";
    int notices = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "backgroundNotice" && w->isVisible()) {
            ++notices;
            EXPECT_TRUE(static_cast<QMessageBox*>(w)->informativeText().contains("Start KESTRUNE again"));
            w->close();
        }
    EXPECT_EQ(notices, 1);
    EXPECT_FALSE(d.hasTerminated()) << "Ctrl+Q never ends the host";

    // Ctrl+Q with no window does nothing; reopening builds a fresh view.
    sendCtrl(d.popover(), Qt::Key_Q);
    EXPECT_TRUE(d.applicationShouldHandleReopen(false));
    ASSERT_TRUE(d.editorWindow());
    EXPECT_EQ(d.editorWindow()->rootView()->selectedPage(), 1);
    d.editorWindow()->close();
    QApplication::processEvents();
    // The flag set by the first close keeps this second close quiet. The events are processed
    // first, so that a notice shown late would be found as well.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->objectName() == "backgroundNotice" && w->isVisible()) << "shown once";
}

TEST_F(DelegateFixture, SleepWakeAndTerminationOrder)
{
    AppDelegate& d = launch(true);
    ASSERT_TRUE(sleepWake);
    // With the log empty, index 0 below means that the line is the very first one the sleep notice
    // causes, ahead of the USB manager's own.
    log.clear();
    sleepWake->notifyWillSleep();
    EXPECT_EQ(lineOf("[HostApp] [ID0450.006] System will sleep -> Safely tearing down USB stack..."), 0);
    EXPECT_GT(lineOf("[USBMuxHostManager] [ID0450.003] Preparing for system sleep"), 0);
    log.clear();
    sleepWake->notifyDidWake();
    // The second wake comes while the first restart is still pending. Both must run, so the wait
    // below counts two "restarted cleanly" lines and not one.
    sleepWake->notifyDidWake();
    EXPECT_EQ(lineOf("[HostApp] [ID0450.007] System did wake -> Scheduling USB stack restart (1.5s delay)..."), 0);
    EXPECT_EQ(lineOf("Resetting and restarting USB monitoring"), -1) << "not before the delay";
    ASSERT_TRUE(waitFor([&] { return log.lines().filter("USB monitoring restarted cleanly").size() == 2; }, 3000))
        << "each wake restarts once";

    // Termination writes the same USB line as sleep did, so the earlier lines must go or they
    // would satisfy the order check: Wi-Fi first, then USB.
    log.clear();
    d.applicationWillTerminate();
    const int wifi = lineOf("🛑 Advertising stopped & session disconnected for sleep.");
    const int usb = lineOf("[USBMuxHostManager] [ID0450.003] Preparing for system sleep");
    EXPECT_GE(wifi, 0);
    EXPECT_GT(usb, wifi);
    EXPECT_TRUE(d.hasTerminated());
}

TEST_F(DelegateFixture, PresetsOfAFreshInstallationArePressableAtOnce)
{
    AppDelegate& d = launch(true);
    // No events are processed between launch and this check, so the cache has to be filled by the
    // time launch returns.
    EXPECT_FALSE(d.hostManager().cachedButtonConfigs().isEmpty())
        << "the host's cache holds the store's first write";
}
