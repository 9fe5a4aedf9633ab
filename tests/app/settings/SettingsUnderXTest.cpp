// The Settings tab in a real window on a private X server with a window
// manager: wheel turns, the application turning active, a click on a link
// of the manual, and the store's file panels driven by keys. The test
// program runs on the offscreen platform, so each body runs in a child of
// it on the xcb platform.
#include "SettingsTestSupport.h"

#include "widgets/ModalPopups.h"
#include "app/QtFilePanelPresenter.h"
#include "app/settings/OperationManual.h"
#include "app/settings/SettingsSections.h"
#include "model/FilePanel.h"
#include "support/XKeyWindow.h"
#include "support/XChild.h"
#include "support/XTestHands.h"
#include "widgets/controls/FlatButton.h"
#include "widgets/controls/ScrollArea.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QThread>

#include <X11/keysym.h>

using namespace kestrune;
using namespace kestrune::test;

namespace {

using Hands = XTestHands;

// XTestHands is given screen positions, so a widget's centre is mapped out of its own coordinates
// first.
QPoint globalCentre(const QWidget* w) { return w->mapToGlobal(w->rect().center()); }

void activate(const QString& title)
{
    // wmctrl -a picks a window by part of its title, hence the distinct kt- titles. execute()
    // returns when wmctrl exits, which can be before the focus change reaches Qt, so callers wait
    // for the application state afterwards.
    QProcess::execute("wmctrl", {"-a", title});
}

// A window like the editor's, its Settings tab selected.
struct SettingsWindow {
    // Held by reference: the fixture's host, config, launch and probes must outlive this window.
    SettingsFixture& f;
    std::unique_ptr<MainHostView> main;
    explicit SettingsWindow(SettingsFixture& fixture)
        : f(fixture)
    {
        // Registered before the MainHostView is built, so the factory is in place when the
        // Settings content is first wanted. The lambda captures this, so the struct has to stay
        // where it was made until its destructor withdraws the factory.
        MainHostView::setContentFactory(HostTab::settings, [this](MainHostView&, MultipeerHostManager& h, ConfigManager& c) {
            return new SystemSettingsView(h, c, f.launch.get(), f.probes.probes());
        });
        main = std::make_unique<MainHostView>(*f.host, *f.config, f.launch.get());
        main->setWindowTitle("kt-settings");
        main->resize(1600, 940);
        main->show();
        main->activateWindow();
    }
    ~SettingsWindow()
    {
        // The window goes first, while the fixture objects its view uses still exist. Clearing the
        // factory then keeps a later MainHostView from calling through a dead this.
        main.reset();
        MainHostView::setContentFactory(HostTab::settings, {});
    }
    // Null while another tab is selected, because the cast fails on any other content; the Assign
    // step below waits for just that.
    SystemSettingsView* settings() const { return qobject_cast<SystemSettingsView*>(main->content()); }
    bool showSettings()
    {
        main->selectTab(HostTab::settings);
        // Being visible is not enough: the window must also be active, since the tests go on to
        // count activations and send keys.
        return waitFor([&] { return settings() && settings()->isVisible() && main->isActiveWindow(); }, 5000);
    }
};

} // namespace

TEST_F(SettingsFixture, UnderXWheelActivationAndTheManualsLinks)
{
    // The parent process only starts the child and returns. The child runs the same test by this
    // name, which must match the TEST_F names, and goes past this branch because inXChild() is
    // then true.
    if (!inXChild())
        return runTestInXChild("SettingsFixture.UnderXWheelActivationAndTheManualsLinks", {{"1700x1000x24"}, true});
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    Hands hands;
    ASSERT_TRUE(hands.dpy);
    SettingsWindow w(*this);
    ASSERT_TRUE(w.showSettings());
    SystemSettingsView& v = *w.settings();
    PermissionWatch& watch = v.permissionWatch();
    // Waits until each refresh begun so far has ended, so that opening the tab does not disturb
    // the counts compared below.
    ASSERT_TRUE(waitFor([&] { return watch.finishedCount() >= watch.refreshCount(); }, 5000));
    spin(200);

    // A wheel turn over one column scrolls it alone.
    controls::ScrollArea* first = v.column(0);
    controls::ScrollArea* manual = v.column(2);
    // Without room to scroll, the waits for a positive offset below could only time out.
    ASSERT_GT(first->maximumScrollOffset(), 0);
    ASSERT_GT(manual->maximumScrollOffset(), 0);
    hands.wheelDown(globalCentre(first));
    ASSERT_TRUE(waitFor([&] { return first->scrollOffset() > 0; }, 3000));
    EXPECT_EQ(v.column(1)->scrollOffset(), 0);
    EXPECT_EQ(manual->scrollOffset(), 0);
    // Kept because the first column has already moved: the second turn must leave it at this
    // offset, not at 0.
    const int firstOffset = first->scrollOffset();
    hands.wheelDown(globalCentre(manual));
    ASSERT_TRUE(waitFor([&] { return manual->scrollOffset() > 0; }, 3000));
    EXPECT_EQ(first->scrollOffset(), firstOffset);

    // Another application and back: one refresh, while the tab is shown.
    XKeyWindow other(qEnvironmentVariable("DISPLAY"), "kt-other");
    ASSERT_TRUE(other.ok());
    // Taken before the focus leaves. Losing activation must leave the count alone, and coming back
    // must raise it by exactly one.
    const int before = watch.refreshCount();
    activate("kt-other");
    ASSERT_TRUE(waitFor([&] { return QGuiApplication::applicationState() != Qt::ApplicationActive; }, 5000));
    EXPECT_EQ(watch.refreshCount(), before);
    activate("kt-settings");
    ASSERT_TRUE(waitFor([&] { return watch.refreshCount() == before + 1; }, 5000));
    // The wait above ends at the first match, so a second refresh would go unseen without this
    // pause.
    spin(300);
    EXPECT_EQ(watch.refreshCount(), before + 1);

    // A click on the manual's Accessibility link.
    TextBlock* note = v.manual()->blockWithText("⚠️ Note: Sending keystrokes");
    ASSERT_TRUE(note);
    // The link has to be inside the viewport, or a real click at its screen position would land on
    // something else.
    manual->scrollToTop(note);
    spin(100);
    const auto rects = note->text().linkRects(accessibilityPaneAddress);
    ASSERT_FALSE(rects.empty());
    // linkRects() are relative to the text, so textOrigin() shifts them into the block before
    // mapping to the screen. With a rect centre of (50, 8) and an origin of (10, 4), the click
    // goes to (60, 12) in the block.
    hands.click(note->mapToGlobal((rects.front().center() + note->textOrigin()).toPoint()));
    ASSERT_TRUE(waitFor([&] { return !panes.panes->addresses().isEmpty(); }, 3000));
    EXPECT_EQ(panes.panes->addresses(), QStringList {accessibilityPaneAddress});
    ModalPopup* notice = v.findChild<NoticePopup*>();
    ASSERT_TRUE(notice);
    hands.click(notice->mapToGlobal(notice->cardLayout().buttons[0].center().toPoint()));
    // Deleted or merely hidden, the notice counts as closed.
    ASSERT_TRUE(waitFor([&] { return !v.findChild<NoticePopup*>() || !v.findChild<NoticePopup*>()->isVisible(); }, 3000));

    // On the Assign tab the application turning active refreshes nothing.
    const int reads = probes.accessibilityReads.load();
    w.main->selectTab(HostTab::assign);
    ASSERT_TRUE(waitFor([&] { return !w.settings(); }, 3000));
    activate("kt-other");
    ASSERT_TRUE(waitFor([&] { return QGuiApplication::applicationState() != Qt::ApplicationActive; }, 5000));
    activate("kt-settings");
    ASSERT_TRUE(waitFor([&] { return QGuiApplication::applicationState() == Qt::ApplicationActive; }, 5000));
    // Nothing is expected to happen, so there is no condition to wait for; a refresh started by
    // the activation gets this long to show up.
    spin(300);
    EXPECT_EQ(probes.accessibilityReads.load(), reads);
}

TEST_F(SettingsFixture, UnderXTheFilePanelsImportAndProposeNames)
{
    if (!inXChild())
        return runTestInXChild("SettingsFixture.UnderXTheFilePanelsImportAndProposeNames", {{"1700x1000x24"}, true});
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    Hands hands;
    ASSERT_TRUE(hands.dpy);
    // With the Qt presenter the panels are QFileDialog widgets of this process, which the lambdas
    // below can find and read.
    setFilePanelPresenter(std::make_shared<QtFilePanelPresenter>());
    // A ".ks1" of BANK 1 whose first PAD opens a page.
    ButtonConfig b = config->buttons()[0];
    b.actionURL = "https://bank1.example/";
    b.label = "Web";
    config->setButton(0, b);
    const QString file = home.root() + "/bank1.ks1";
    // The result of the export arrives through a signal, so the test waits for it; the import
    // further down needs the finished file.
    bool exported = false;
    QObject::connect(config.get(), &ConfigManager::exportFinished, [&](bool ok, const QString&) { exported = ok; });
    config->exportBankTo(1, file);
    ASSERT_TRUE(waitFor([&] { return exported; }, 5000));

    SettingsWindow w(*this);
    ASSERT_TRUE(w.showSettings());
    SystemSettingsView& v = *w.settings();
    // topLevelWidgets() also lists hidden windows, so a dialog that was closed but not yet deleted
    // is passed over.
    auto visibleDialog = []() -> QFileDialog* {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(t); d && d->isVisible())
                return d;
        return nullptr;
    };
    // Keys go to the focused window, so the dialog must be active before any are sent. If none
    // appears in five seconds the result is null, which the callers assert on.
    auto openDialog = [&]() -> QFileDialog* {
        waitFor([&] { return visibleDialog() && visibleDialog()->isActiveWindow(); }, 5000);
        return visibleDialog();
    };
    auto closed = [&] { return waitFor([&] { return !visibleDialog(); }, 5000); };

    // Export proposes the file names; Escape cancels.
    hands.click(globalCentre(v.button("Export", 0)));
    QFileDialog* d = openDialog();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), "Export BANK 1 (.ks1)");
    // fileNameEdit is the object name inside Qt's own dialog; a native panel would have no such
    // child.
    ASSERT_TRUE(d->findChild<QLineEdit*>("fileNameEdit"));
    EXPECT_EQ(d->findChild<QLineEdit*>("fileNameEdit")->text(), "Kestrune_Bank1.ks1");
    hands.key(XK_Escape);
    ASSERT_TRUE(closed());
    hands.click(globalCentre(v.button("Export All (.ks5)")));
    d = openDialog();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->findChild<QLineEdit*>("fileNameEdit")->text(), "KestruneSetup.ks5");
    hands.key(XK_Escape);
    ASSERT_TRUE(closed());
    const QString status = config->statusMessage();

    // Import into BANK 4: a typed path and Enter.
    hands.click(globalCentre(v.button("Import", 3)));
    d = openDialog();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), "Import to BANK 4 (.ks1)");
    EXPECT_EQ(config->statusMessage(), status) << "cancelled panels wrote nothing";
    hands.type(file);
    // Enter accepts whatever the field holds, so the whole path must have arrived before it is
    // pressed.
    ASSERT_TRUE(waitFor([&] { return d->findChild<QLineEdit*>("fileNameEdit")->text() == file; }, 5000))
        << d->findChild<QLineEdit*>("fileNameEdit")->text().toStdString();
    hands.key(XK_Return);
    // Banks lie one after another in buttons(), 30 to a bank: BANK 4 starts at 3 * 30 = 90, where
    // the exported button 0 lands.
    ASSERT_TRUE(waitFor([&] { return config->buttons()[90].actionURL == "https://bank1.example/"; }, 5000))
        << config->statusMessage().toStdString();
    EXPECT_EQ(config->buttons()[90].label, "Web");
    EXPECT_TRUE(v.statusLine()->isVisible());
    setFilePanelPresenter(nullptr);
}
