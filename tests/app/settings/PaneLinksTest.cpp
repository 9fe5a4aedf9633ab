// Every way to a System Settings pane goes through the pane mapper, and
// what it cannot open is explained over the view that asked.
#include "SettingsTestSupport.h"

#include "app/HostMenuView.h"
#include "app/MainHostView.h"
#include "widgets/ModalPopups.h"
#include "app/settings/OperationManual.h"
#include "app/settings/SettingsControls.h"
#include "app/settings/SettingsSections.h"
#include "widgets/controls/FlatButton.h"
#include "widgets/controls/ScrollArea.h"

using namespace kestrune;
using namespace kestrune::test;

namespace {

// Searches the whole tree below w and gives null when no notice is there. A notice marked for
// deletion is still found until its deferred delete has run, so the tests flush that event before
// they look again.
NoticePopup* noticeOver(QWidget& w) { return w.findChild<NoticePopup*>(); }

// Sends the press and the release straight to the block, so no window has to route the mouse. A
// failed assertion in here ends only this helper, and the calling test goes on.
void clickLink(TextBlock& block, const QString& address)
{
    const auto rects = block.text().linkRects(address);
    ASSERT_FALSE(rects.empty()) << address.toStdString();
    // The link's rectangles are relative to the text, so the text's origin is added to get a point
    // in the block.
    const QPointF at = rects.front().center() + block.textOrigin();
    const QPointF global = block.mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&block, &press);
    // A release reports the buttons still held after it, hence NoButton here where the press has
    // LeftButton.
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&block, &release);
}

} // namespace

// Each link must add its address to the recorder and bring up a notice over the view. The recorder
// keeps its addresses across the cases, so the checks look at the growth of the list or at its
// last entry.
TEST_F(SettingsFixture, SettingsButtonsAndManualLinksReachTheMapper)
{
    SystemSettingsView& v = make();
    // Taken before the first click and compared after the last, so a refresh set off by one of the
    // four buttons or three links would show.
    const int refreshes = v.permissionWatch().refreshCount();
    struct Case {
        QString button;
        QString address;
        QString title;
    };
    for (const Case& c : {Case {"Open Accessibility Settings", accessibilityPaneAddress, "Accessibility"},
                          Case {"Open Automation Settings", automationPaneAddress, "Automation"},
                          Case {"Open Screen Recording Settings", screenRecordingPaneAddress, "Screen Recording"},
                          Case {"Open Login Items Settings", loginItemsPaneAddress, "Login Items"}}) {
        const qsizetype before = panes.panes->addresses().size();
        v.button(c.button)->click();
        ASSERT_EQ(panes.panes->addresses().size(), before + 1) << c.button.toStdString();
        EXPECT_EQ(panes.panes->addresses().last(), c.address);
        NoticePopup* n = noticeOver(v);
        ASSERT_TRUE(n) << c.button.toStdString();
        EXPECT_EQ(n->title(), c.title);
        EXPECT_EQ(n->buttonTexts(), QStringList {"OK"});
        EXPECT_FALSE(v.badge("Accessibility Status:")->isValid()) << "no badge changes until the next refresh";
        if (c.title == "Accessibility")
            saveScreenshot(render(v), "settings-pane-notice.png");
        click(*n, n->cardLayout().buttons[0].center());
        QApplication::processEvents();
        // processEvents does not run deferred deletes outside a running event loop, so they are
        // sent by hand. Otherwise the closed notice could still be found below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(noticeOver(v));
    }

    // The manual's three links.
    for (const char* address : {accessibilityPaneAddress, keyboardShortcutsPaneAddress, loginItemsPaneAddress}) {
        // The manual is made of many blocks, and the one whose text has a rectangle for this
        // address is the one to click.
        TextBlock* holder = nullptr;
        for (TextBlock* b : v.manual()->blocks())
            if (!b->text().linkRects(address).empty())
                holder = b;
        ASSERT_TRUE(holder) << address;
        v.column(2)->scrollToTop(holder);
        clickLink(*holder, address);
        // The address recorded before is a different one each time, so a click that opened nothing
        // would leave the wrong last entry.
        EXPECT_EQ(panes.panes->addresses().last(), address);
        ASSERT_TRUE(noticeOver(v));
        // This notice is removed without pressing OK. It has to be gone before the next link, or
        // the search could find the old notice and pass without a new one.
        noticeOver(v)->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(v.permissionWatch().refreshCount(), refreshes) << "opening a pane refreshes nothing";
}

// Both places share the fixture's recorder: the popover's address is the first entry, and the
// banner's follows it.
TEST_F(SettingsFixture, ThePopoversHelpAndTheBannersOpenSettingsUseTheMapperToo)
{
    FakeUsbSide usbSide;
    HostMenuView popover(*host, *usbSide.usb);
    popover.refresh();
    // The height depends on what the refresh filled in, and the button's position is read only
    // after the resize, so this order matters.
    popover.resize(320, int(popover.fittingHeight()));
    const HostMenuLayout& l = popover.currentLayout();
    ASSERT_TRUE(l.helpButton);
    click(popover, l.helpButton->center());
    // Comparing the whole list shows that one click opened one address, the first of the help
    // addresses, and did not go on to the others.
    EXPECT_EQ(panes.panes->addresses(), QStringList {HostMenuView::localNetworkHelpAddresses()[0]});
    ASSERT_TRUE(noticeOver(popover));
    EXPECT_EQ(noticeOver(popover)->title(), "Local Network");
    // The popover is narrow: the card may be at most 320 - 32 = 288 wide.
    EXPECT_LE(noticeOver(popover)->cardLayout().card.width(), 320 - 32);
    saveScreenshot(render(popover), "popover-local-network-notice.png");

    MainHostView main(*host, *config, launch.get());
    main.resize(1487, 922);
    // The click below aims at a button inside the banner, so the banner has to be showing first.
    ASSERT_TRUE(main.bannerVisible());
    click(main, main.bannerLayout().openSettingsButton.center());
    EXPECT_EQ(panes.panes->addresses().last(), loginItemsPaneAddress);
    EXPECT_TRUE(noticeOver(main));
}

// Marks the first view by opening its reset alert, leaves the tab and returns, then checks that
// the view there has neither the alert nor the old refresh count.
TEST_F(SettingsFixture, TheTabIsBuiltAnewAtEachSelection)
{
    // The factory hands the view the fixture's launch object and fake probes. It is set for the
    // whole class, not for one window, so it is emptied again at the end, before the fixture it
    // captures goes away.
    MainHostView::setContentFactory(HostTab::settings, [this](MainHostView&, MultipeerHostManager& h, ConfigManager& c) {
        return new SystemSettingsView(h, c, launch.get(), probes.probes());
    });
    MainHostView main(*host, *config, launch.get());
    main.resize(1487, 922);
    main.show();
    // The result is ignored on purpose: where the window never becomes active, the test goes on
    // after half a second.
    waitFor([] { return QGuiApplication::applicationState() == Qt::ApplicationActive; }, 500);
    QApplication::processEvents();
    main.selectTab(HostTab::settings);
    auto* first = qobject_cast<SystemSettingsView*>(main.content());
    ASSERT_TRUE(first);
    first->button("Clear All Assignments")->click();
    EXPECT_TRUE(first->showResetAlert());
    ASSERT_TRUE(waitFor([&] { return first->permissionWatch().finishedCount() >= 1; }, 3000));
    // A surplus refresh would come through the event loop, so it gets a moment to show up before
    // the count is read.
    spin(20);
    EXPECT_EQ(first->permissionWatch().refreshCount(), 1) << "one refresh as the tab comes on screen";
    main.selectTab(HostTab::assign);
    main.selectTab(HostTab::settings);
    auto* second = qobject_cast<SystemSettingsView*>(main.content());
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_FALSE(second->showResetAlert());
    spin(20);
    // The count belongs to the view's own watch, so it is 1 again and not 2.
    EXPECT_EQ(second->permissionWatch().refreshCount(), 1);
    MainHostView::setContentFactory(HostTab::settings, {});
}
