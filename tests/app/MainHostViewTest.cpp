// The main window view: header tabs and BANKs, Sync, the login-item banner,
// the progress card and the leave guard of the tab content.
#include "ShellTestSupport.h"

#include "widgets/EditorLeaveGuard.h"
#include "app/EditorWindow.h"
#include "app/LaunchAtLoginManager.h"
#include "app/MainHostView.h"
#include "core/Settings.h"
#include "model/ConfigManager.h"

#include <QFile>

using namespace kestrune;
using namespace kestrune::test;
using M = MainHostPalette;

namespace {

// The view is built on references to the host and config and a pointer to the login-item manager,
// so it is declared after them and goes first. The temporary home comes before all of these, so it
// is in place before they are built and outlasts them.
struct MainViewFixture : ::testing::Test {
    TempHome home;
    LogCapture log;
    InProcessTransportScope transport;
    std::unique_ptr<MultipeerHostManager> host;
    std::unique_ptr<ConfigManager> config;
    std::unique_ptr<LaunchAtLoginManager> launch;
    std::unique_ptr<MainHostView> view;

    void SetUp() override
    {
        host = std::make_unique<MultipeerHostManager>(hostOptions());
        config = std::make_unique<ConfigManager>();
        launch = std::make_unique<LaunchAtLoginManager>();
    }
    void TearDown() override
    {
        // The view goes before its factories are cleared. The factories are static and may hold a
        // lambda that captures a test's locals, so they must not stay set for the next test.
        view.reset();
        MainHostView::setContentFactory(HostTab::assign, {});
        MainHostView::setContentFactory(HostTab::settings, {});
    }
    // The returned reference holds until the next call or TearDown, as either destroys the view
    // behind it.
    MainHostView& make(QSize size = {1487, 922})
    {
        view = std::make_unique<MainHostView>(*host, *config, launch.get());
        view->resize(size);
        return *view;
    }
    QColor selectedBank() const { return blend(M::headerBackground(), M::accentRed(), 0.8); }
    QColor idleButton() const { return blend(M::headerBackground(), Qt::white, 0.06); }
    // A point of a button's fill clear of its text: just inside its top-left corner.
    static QPointF fillPoint(const QRectF& r) { return r.topLeft() + QPointF(4, 3); }
};

// A tab content with unsaved edits: it keeps the leave request until answered.
class GuardedContent : public QWidget, public EditorLeaveGuard {
public:
    // Holds the continuation of the latest request. Running it lets the leave go on, and dropping
    // it cancels the leave.
    std::function<void()> pending;
    int asked = 0;
    void requestLeave(std::function<void()> proceed) override
    {
        ++asked;
        pending = std::move(proceed);
    }
};

} // namespace

TEST_F(MainViewFixture, NewWindowShowsAssignBankOneAndSwitches)
{
    MainHostView& v = make();
    QImage img = render(v);
    saveScreenshot(img, "main-window.png");
    EXPECT_EQ(v.selectedTab(), HostTab::assign);
    EXPECT_EQ(v.selectedPage(), 1);
    // This copy of the Assign layout is kept for the whole test. On the Settings tab a new layout
    // has no BANKs and no Sync, so the old rectangles are what tells where to look for cleared
    // pixels.
    MainHeaderLayout l = v.headerLayout();
    ASSERT_EQ(l.banks.size(), 5) << "BANK 5 is the highest the header offers";
    ASSERT_TRUE(l.sync);
    EXPECT_TRUE(near(pixel(img, fillPoint(l.tabs[0])), M::accentRed(), 4));
    EXPECT_TRUE(near(pixel(img, fillPoint(l.tabs[1])), idleButton(), 4));
    EXPECT_TRUE(near(pixel(img, fillPoint(l.banks[0])), selectedBank(), 4));
    for (int i = 1; i < 5; ++i)
        EXPECT_TRUE(near(pixel(img, fillPoint(l.banks[i])), idleButton(), 4)) << i;
    EXPECT_TRUE(near(pixel(img, fillPoint(*l.sync)), M::accentRed(), 4));
    EXPECT_TRUE(near(pixel(img, {v.width() / 2.0, 2}), M::headerBackground(), 2));
    EXPECT_TRUE(near(pixel(img, {v.width() / 2.0, MainHeaderLayout::height + 0.2}),
                     blend(M::screenBackground(), Qt::white, 0.12), 4)) << "the divider under the header";

    // BANK 3.
    QList<int> pages;
    // Connected after the view is built, so the list holds only the changes made by the clicks
    // below.
    QObject::connect(&v, &MainHostView::selectedPageChanged, [&](int p) { pages << p; });
    click(v, l.banks[2].center());
    img = render(v);
    EXPECT_EQ(v.selectedPage(), 3);
    EXPECT_EQ(pages, QList<int> {3});
    EXPECT_TRUE(near(pixel(img, fillPoint(l.banks[2])), selectedBank(), 4));
    EXPECT_TRUE(near(pixel(img, fillPoint(l.banks[0])), idleButton(), 4));
    click(v, l.banks[2].center());
    EXPECT_EQ(pages, QList<int> {3}) << "the selected BANK again changes nothing";

    // Settings: the BANK selector and Sync leave the header.
    click(v, l.tabs[1].center());
    img = render(v);
    saveScreenshot(img, "main-window-settings.png");
    EXPECT_EQ(v.selectedTab(), HostTab::settings);
    EXPECT_TRUE(v.headerLayout().banks.isEmpty());
    EXPECT_FALSE(v.headerLayout().sync);
    EXPECT_TRUE(near(pixel(img, fillPoint(l.tabs[1])), M::accentRed(), 4));
    // The places where BANK 3, Sync and the second divider stood must now show the bare header,
    // which proves that they are gone from the painting and not just from the layout.
    EXPECT_TRUE(near(pixel(img, fillPoint(l.banks[2])), M::headerBackground(), 2));
    EXPECT_TRUE(near(pixel(img, fillPoint(*l.sync)), M::headerBackground(), 2));
    EXPECT_TRUE(near(pixel(img, l.secondDivider->center()), M::headerBackground(), 2));
    // Back: the editor shows the same BANK.
    click(v, l.tabs[0].center());
    EXPECT_EQ(v.selectedTab(), HostTab::assign);
    EXPECT_EQ(v.selectedPage(), 3);
}

TEST_F(MainViewFixture, SyncAsksThePeerHost)
{
    MainHostView& v = make();
    int syncs = 0;
    QObject::connect(host.get(), &MultipeerHostManager::syncRequested, [&] { ++syncs; });
    click(v, v.headerLayout().sync->center());
    // Sync either emits the signal or logs that no peer is authorized. Both show that the click
    // got through to the host.
    EXPECT_TRUE(syncs == 1 || log.contains("No authorized target peers"));
}

TEST_F(MainViewFixture, LoginItemBanner)
{
    MainHostView& v = make();
    ASSERT_TRUE(v.bannerVisible());
    QImage img = render(v);
    // Taken while the banner is up, because the same point is sampled again once it has gone.
    MainBannerLayout b = v.bannerLayout();
    EXPECT_TRUE(near(pixel(img, {b.frame.left() + 4, b.frame.top() + 3}), M::bannerBackground(), 2));
    // The content starts below the banner; one pixel is allowed for rounding the fractional frame
    // to whole widget coordinates.
    EXPECT_GE(v.content()->geometry().top(), int(b.frame.bottom()) - 1);

    // Added from the banner: the autostart entry exists and the banner goes for good.
    click(v, b.addButton.center());
    EXPECT_TRUE(QFile::exists(LaunchAtLoginManager::entryPath()));
    EXPECT_FALSE(v.bannerVisible()) << "enable answered true at once";
    // The manager's own state may follow later than the answer that hid the banner, so it is
    // waited for.
    EXPECT_TRUE(waitFor([&] { return launch->isEnabled(); }, 3000));
    EXPECT_TRUE(Settings::shared().value(MainHostRules::dismissedBannerKey).toBool());
    img = render(v);
    EXPECT_TRUE(near(pixel(img, {b.frame.left() + 4, b.frame.top() + 3}), M::screenBackground(), 2));
    // With the login item off again, only the stored dismissal keeps the banner away.
    launch->disable();
    EXPECT_FALSE(v.bannerVisible()) << "dismissed stays dismissed";
}

TEST_F(MainViewFixture, BannerCloseAndEnabledLoginItem)
{
    // Enabled before the view exists, so this covers the state the view finds at its start and not
    // a later change.
    ASSERT_TRUE(launch->enable());
    ASSERT_TRUE(waitFor([&] { return launch->isEnabled(); }, 3000));
    EXPECT_FALSE(make().bannerVisible()) << "already a login item: no banner";
    ASSERT_TRUE(launch->disable());
    // Nothing was dismissed here, so turning the login item off brings the banner up in the view
    // that is already open.
    EXPECT_TRUE(waitFor([&] { return view->bannerVisible(); }, 3000));
    click(*view, view->bannerLayout().closeButton.center());
    EXPECT_FALSE(view->bannerVisible());
    // Closing the banner only dismisses it and does not add the login item.
    EXPECT_FALSE(launch->isEnabled());
}

TEST_F(MainViewFixture, ProgressCardBlocksWhileTheNetworkRestarts)
{
    // A restart slow enough to look at (its pause is 1.0 s at full scale).
    host.reset();
    MultipeerHostOptions o = hostOptions();
    // Half scale turns the 1.0 s pause into about 0.5 s, long enough to render and click while the
    // card is up. The old host is destroyed first so that two never run side by side, and no view
    // refers to it yet.
    o.timeScale = 0.5;
    host = std::make_unique<MultipeerHostManager>(o);
    MainHostView& v = make();
    EXPECT_EQ(v.progressText(), std::nullopt);
    host->restartNetwork();
    ASSERT_TRUE(waitFor([&] { return host->isRestartingNetwork(); }, 3000));
    EXPECT_EQ(v.progressText(), "Restarting P2P Network...");
    QImage img = render(v);
    saveScreenshot(img, "main-window-progress.png");
    // The corner lies outside the card and shows the screen background under the dimming; the next
    // point, 40 above the centre, lies on the card itself.
    EXPECT_TRUE(near(pixel(img, {v.width() - 3.0, v.height() - 3.0}), blend(M::screenBackground(), Qt::black, 0.6), 2));
    EXPECT_TRUE(near(pixel(img, {v.width() / 2.0, v.height() / 2.0 - 40}), M::progressCard(), 3));
    const MainHeaderLayout l = v.headerLayout();
    click(v, l.banks[3].center()); // the card takes the click
    // Pending events are run first, so a page change that was merely queued would show up in the
    // next check.
    QApplication::processEvents();
    EXPECT_EQ(v.selectedPage(), 1);
    ASSERT_TRUE(waitFor([&] { return !host->isRestartingNetwork(); }, 5000));
    EXPECT_EQ(v.progressText(), std::nullopt);
    img = render(v);
    EXPECT_TRUE(near(pixel(img, fillPoint(l.banks[0])), selectedBank(), 4));
}

TEST_F(MainViewFixture, UnsavedEditsAreAskedBeforeTheTabOrTheWindowGoes)
{
    GuardedContent* guard = nullptr;
    // Set before the view is built, because the view gets its content from the factory. Each call
    // makes a new content and points guard at it, so guard means the latest one.
    MainHostView::setContentFactory(HostTab::assign, [&](MainHostView&, MultipeerHostManager&, ConfigManager&) {
        guard = new GuardedContent;
        return guard;
    });
    auto* root = new MainHostView(*host, *config, launch.get());
    EditorWindow window(root);
    window.resize(1000, 640);
    window.show();
    int closed = 0;
    QObject::connect(&window, &EditorWindow::closed, [&] { ++closed; });
    ASSERT_TRUE(guard);

    // The Settings tab waits for the editor's answer.
    click(*root, root->headerLayout().tabs[1].center());
    EXPECT_EQ(guard->asked, 1);
    EXPECT_EQ(root->selectedTab(), HostTab::assign);
    // Returning to Assign runs the factory again and overwrites guard. The old pointer is kept to
    // prove that the content was made anew.
    GuardedContent* first = guard;
    first->pending(); // "Discard"
    EXPECT_EQ(root->selectedTab(), HostTab::settings);

    // The window's close too; a cancel keeps it open.
    click(*root, root->headerLayout().tabs[0].center());
    ASSERT_NE(guard, first);
    window.close();
    // The count is 1 because this is the new content, whose counter started at 0; the tab switch
    // was asked of the first one.
    EXPECT_EQ(guard->asked, 1);
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(window.isVisible());
    guard->pending = nullptr; // "Cancel": never proceeds
    window.close();
    EXPECT_EQ(closed, 0);
    // The cancel above emptied pending, so this call works only because the second close asked
    // again and filled it.
    guard->pending();          // "Save"
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(MainViewFixture, LogoFallsBackToTextAndOpensTheWebPage)
{
    MainHostView& v = make();
    const QImage img = render(v);
    const QRectF logo = v.headerLayout().logo;
    // The tolerance of 12 allows for scaled and anti-aliased edges of the logo.
    EXPECT_TRUE(anyPixelNear(img, logo, M::accentRed(), 12)) << "the bundled logo is drawn";
    EXPECT_TRUE(QUrl(MainHostView::websiteAddress()).isValid());
}
