// The pure rules of the shell: popover rows, window sizes, keys, placement,
// header state and the launch decision.
#include "app/AppDelegate.h"
#include "app/EditorWindow.h"
#include "app/HostMenuModel.h"
#include "app/KeyMonitor.h"
#include "app/MainHostModel.h"
#include "app/PopoverWindow.h"
#include "app/StatusBarImage.h"
#include "core/Settings.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

using namespace kestrune;

namespace {
// Wi-Fi names are a list because duplicates count, while the others are sets. The number of
// allowed USB peers is given separately and is not derived from the USB names.
HostMenuSnapshot snapshot(QStringList wifi, QSet<QString> known, QSet<QString> allowed, QSet<QString> usb = {},
                          int usbAllowed = 0)
{
    HostMenuSnapshot s;
    s.wifiPeerNames = std::move(wifi);
    s.knownPeers = std::move(known);
    s.allowedPeers = std::move(allowed);
    s.usbPeerNames = std::move(usb);
    s.usbAllowedPeerCount = usbAllowed;
    return s;
}
} // namespace

TEST(HostMenuModel, RowStateTable)
{
    struct Case {
        bool usb, wifi, permitted;
        const char* word;
        QColor icon;
        QColor status;
    };
    using P = HostMenuPalette;
    auto a = [](QColor c, double o) { c.setAlphaF(float(o)); return c; };
    // A cable wins over Wi-Fi, so the first two pairs of rows read the same whatever the Wi-Fi
    // flag says. Without a cable the word depends on both flags, and permission alone turns
    // OFFLINE into STANDBY.
    const Case cases[] = {
        {true, true, true, "USB 100%", P::neonGreen(), a(P::neonGreen(), 0.8)},
        {true, false, true, "USB 100%", P::neonGreen(), a(P::neonGreen(), 0.8)},
        {true, true, false, "USB 100%", P::neonGreen(), a(P::gray(), 0.6)},
        {true, false, false, "USB 100%", P::neonGreen(), a(P::gray(), 0.6)},
        {false, true, true, "ONLINE", P::neonGreen(), a(P::neonGreen(), 0.8)},
        {false, true, false, "MUTED", P::neonGreen(), a(P::gray(), 0.6)},
        {false, false, true, "STANDBY", P::orange(), a(P::orange(), 0.8)},
        {false, false, false, "OFFLINE", P::gray(), a(P::gray(), 0.4)},
    };
    for (const Case& c : cases) {
        DeviceRow row;
        row.attachedByUSB = c.usb;
        row.onWiFi = c.wifi;
        row.permitted = c.permitted;
        // The state comes from the same three flags as the row, so the table tests the choice of
        // state together with the words and colours drawn from it.
        row.state = HostMenuModel::rowState(c.usb, c.wifi, c.permitted);
        SCOPED_TRACE(QString("usb %1 wifi %2 permitted %3").arg(c.usb).arg(c.wifi).arg(c.permitted).toStdString());
        EXPECT_EQ(row.statusWord(), c.word);
        EXPECT_EQ(row.iconColor(), c.icon);
        EXPECT_EQ(row.statusColor(), c.status);
        EXPECT_EQ(row.iconSymbol(), c.usb ? "cable.connector" : "ipad.landscape");
        EXPECT_EQ(row.nameColor(), c.permitted ? QColor(Qt::white) : P::textGray());
        EXPECT_EQ(row.badgeWord(), c.permitted ? "PERMITTED" : "BLOCKED");
    }
}

TEST(HostMenuModel, DeviceListMergesSortsByCodePointAndCountsConnections)
{
    // Two Wi-Fi peers of one name make one row and count twice; USB adds no row.
    const HostMenuModel m(snapshot({"iPad", "Zed", "iPad"}, {"alpha", "Zed", "Old"}, {"iPad"}, {"Cable Only", "Old"}, 1));
    // Capitals come before small letters by code point, hence Zed before alpha. "Cable Only" is
    // neither known nor on Wi-Fi, so it gets no row.
    EXPECT_EQ(m.deviceNames(), (QStringList {"Old", "Zed", "alpha", "iPad"}));
    // Three Wi-Fi entries, with iPad counted twice, plus one allowed USB peer make 4, which
    // happens to equal the number of rows.
    EXPECT_EQ(m.connectedCount(), 4);
    EXPECT_EQ(m.connectedText(), "4 Connected");
    const QList<DeviceRow> rows = m.deviceRows();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].state, DeviceRowState::USBBlocked); // "Old": known and attached by cable
    // Zed is on Wi-Fi but not in the allowed set, which makes it muted; alpha is only known, which
    // makes it offline.
    EXPECT_EQ(rows[1].state, DeviceRowState::Muted);
    EXPECT_EQ(rows[2].state, DeviceRowState::Offline);
    EXPECT_EQ(rows[3].state, DeviceRowState::Online);

    const HostMenuModel empty(snapshot({}, {}, {}));
    EXPECT_TRUE(empty.deviceRows().isEmpty());
    EXPECT_EQ(empty.connectedText(), "0 Connected");
    EXPECT_EQ(empty.titleDotColor(), HostMenuPalette::orange());
    EXPECT_EQ(empty.connectedTextColor(), HostMenuPalette::gray());
    EXPECT_EQ(m.titleDotColor(), HostMenuPalette::neonGreen());
}

TEST(HostMenuModel, HistoryTimeHasSecondsAndNoDate)
{
    // Minutes and seconds have different values so that each can be found in the text. The hour is
    // left unchecked, since a 12-hour clock would write 1 instead of 13.
    const QString t = HostMenuModel::historyTime(QDateTime(QDate(2024, 5, 6), QTime(13, 7, 9)));
    EXPECT_TRUE(t.contains("07") && t.contains("09")) << t.toStdString();
    EXPECT_FALSE(t.contains("2024")) << t.toStdString();
}

TEST(EditorWindowGeometry, ContentSizeFromScreen)
{
    const auto at = [](double h) { return EditorWindowGeometry::contentSize(QRectF(0, 0, 3000, h)); };
    EXPECT_EQ(at(1080).height(), 922);
    // The width follows the height by one fixed ratio at each screen size tried here: 922 gives
    // about 1487.1, 612 gives 987.112 and 1052 gives about 1696.8.
    EXPECT_DOUBLE_EQ(at(1080).width(), 922 * 1.6129281045751631);
    EXPECT_EQ(at(700).height(), 612);
    EXPECT_NEAR(at(700).width(), 987.112, 0.001);
    EXPECT_EQ(at(1400), QSizeF(1052, 1696.8003660130717).transposed());
    // Without a screen the size is the one for a screen 1080 high.
    EXPECT_EQ(EditorWindowGeometry::contentSize(std::nullopt), at(1080));
    // Each side is raised to its own minimum, here 500 to 988 and 300 to 640; a frame above both
    // stays as it is.
    EXPECT_EQ(EditorWindowGeometry::constrainedFrameSize({500, 300}), QSizeF(988, 640));
    EXPECT_EQ(EditorWindowGeometry::constrainedFrameSize({1200, 900}), QSizeF(1200, 900));
    EXPECT_EQ(EditorWindowGeometry::title(), "KESTRUNE - PAD Assign Editor (v1.0.0 Build 7)");
}

TEST(EditorWindowGeometry, FloorHoldsTheMainViewsFloorInProportion)
{
    const auto floor = [](int w, int h) { return EditorWindowGeometry::minimumContentSize({w, h}); };
    // Both sides are below the floor of 988 x 612, so both are raised to it.
    EXPECT_EQ(floor(987, 550), QSize(988, 612));
    EXPECT_EQ(floor(987, 603), QSize(988, 612)) << "header and editor fit as designed";
    EXPECT_EQ(floor(987, 635), QSize(1026, 635)) << "the banner adds its height, the width keeps 988 : 612";
    EXPECT_EQ(floor(1200, 635), QSize(1200, 635));
}

TEST(KeyMonitor, CtrlQOnlyClosesTheWindowAndCtrlWNeedsItActive)
{
    using D = KeyMonitor::Decision;
    // The last two fields are visible and active, so shown is a window on screen that another
    // window has taken the focus from. In a Decision the first flag consumes the key and the
    // second closes the window.
    const KeyMonitor::EditorState none, shown {true, true, false}, active {true, true, true}, hidden {true, false, true};
    // Ctrl+Q closes a visible window even when it is not active. With nothing visible the key is
    // still consumed, but no close follows.
    EXPECT_EQ(KeyMonitor::decide(true, "q", shown), (D {true, true}));
    EXPECT_EQ(KeyMonitor::decide(true, "q", hidden), (D {true, false}));
    EXPECT_EQ(KeyMonitor::decide(true, "q", none), (D {true, false})) << "consumed: Ctrl+Q never quits";
    EXPECT_EQ(KeyMonitor::decide(true, "Q", active), (D {})) << "Ctrl+Shift+Q passes";
    EXPECT_EQ(KeyMonitor::decide(true, "w", active), (D {true, true}));
    EXPECT_EQ(KeyMonitor::decide(true, "w", shown), (D {})) << "the popover is key";
    EXPECT_EQ(KeyMonitor::decide(true, "W", active), (D {}));
    EXPECT_EQ(KeyMonitor::decide(false, "q", active), (D {}));
    EXPECT_EQ(KeyMonitor::decide(true, "", active), (D {}));
    EXPECT_EQ(KeyMonitor::decide(true, "x", active), (D {}));
}

TEST(StatusBarImage, HeightIsEighteenKeepingProportions)
{
    EXPECT_EQ(StatusBarImage::sizeFor({36, 18}), QSizeF(36, 18));
    // Scaled by 18 / 20 on both sides. The empty size in the next line has no proportions to keep
    // and falls back to a square.
    EXPECT_EQ(StatusBarImage::sizeFor({20, 20}), QSizeF(18, 18));
    EXPECT_EQ(StatusBarImage::sizeFor({0, 0}), QSizeF(18, 18));
    // At scale 2.0 the 24 x 18 logo becomes 48 x 36 pixels.
    const QImage img = StatusBarImage::make(2.0);
    EXPECT_EQ(img.height(), 36);
    EXPECT_EQ(img.width(), 48) << "the bundled logo is 24 x 18";
    EXPECT_FALSE(StatusBarImage::trayIcon().isNull());
}

TEST(PopoverWindow, PlacementUnderTheIconOrAtThePointerInsideTheScreen)
{
    const QRect screen(0, 0, 1600, 1000);
    const QSize size(320, 434);
    // Centred under the icon: its middle is at 1000 + 12 = 1012, less half the width of 160 gives
    // 852, and the top touches the icon's lower edge at 24. Further down, the icon at 1580 would
    // give 1430, which is pulled back to 1600 - 320 = 1280. The pointer at 400, 300 gives 400 -
    // 160 = 240 and a gap of 4 below it.
    EXPECT_EQ(PopoverWindow::placement(size, QRect(1000, 0, 24, 24), {}, screen), QPoint(852, 24));
    // A panel at the bottom: above the icon.
    EXPECT_EQ(PopoverWindow::placement(size, QRect(1000, 976, 24, 24), {}, screen), QPoint(852, 976 - 434));
    // Near the right edge: pulled in.
    EXPECT_EQ(PopoverWindow::placement(size, QRect(1580, 0, 20, 24), {}, screen).x(), 1280);
    // No geometry from the tray: at the pointer.
    EXPECT_EQ(PopoverWindow::placement(size, std::nullopt, {400, 300}, screen), QPoint(240, 304));
    EXPECT_EQ(PopoverWindow::heightFor(600), 600);
    // A content lower than 420 still gets a window of 420.
    EXPECT_EQ(PopoverWindow::heightFor(300), 420);
}

TEST(MainHostModel, TabsBannerAndProgressCard)
{
    EXPECT_EQ(HostTabInfo::fromRawValue("Assign"), HostTab::assign);
    EXPECT_EQ(HostTabInfo::fromRawValue("Settings"), HostTab::settings);
    // Raw values are matched with their case, and an unknown one gives no tab instead of a
    // default.
    EXPECT_EQ(HostTabInfo::fromRawValue("settings"), std::nullopt);
    EXPECT_EQ(HostTabInfo::icon(HostTab::settings), "gearshape.fill");
    // The banner needs both flags to be false; either one alone hides it.
    EXPECT_TRUE(MainHostRules::bannerVisible(false, false));
    EXPECT_FALSE(MainHostRules::bannerVisible(false, true));
    EXPECT_FALSE(MainHostRules::bannerVisible(true, false));
    EXPECT_EQ(MainHostRules::progressText(false, false), std::nullopt);
    EXPECT_EQ(MainHostRules::progressText(true, false), "Processing...");
    // With both flags set, the network restart's text takes the place of the general one.
    EXPECT_EQ(MainHostRules::progressText(true, true), "Restarting P2P Network...");

    const MainHeaderLayout a = MainHeaderLayout::compute(1200, HostTab::assign, false);
    ASSERT_EQ(a.banks.size(), 5);
    ASSERT_TRUE(a.sync && a.secondDivider);
    // The last item ends 8 before the right edge, 1200 - 8 = 1192. On the Settings tab below, the
    // host menu takes that same place because Sync is gone.
    EXPECT_DOUBLE_EQ(a.sync->right(), 1192);
    EXPECT_DOUBLE_EQ(a.tabs[0].height(), 36);
    EXPECT_GT(a.banks[0].left(), a.tabs[1].right());
    const MainHeaderLayout s = MainHeaderLayout::compute(1200, HostTab::settings, true);
    EXPECT_TRUE(s.banks.isEmpty());
    EXPECT_FALSE(s.sync);
    EXPECT_FALSE(s.secondDivider);
    ASSERT_TRUE(s.hostMenu);
    EXPECT_DOUBLE_EQ(s.hostMenu->right(), 1192);
}

TEST(AppDelegate, FreshInstallationNeedsAllThreeFlagsUnset)
{
    // Each key is set alone, so a single flag is enough to make the installation count as used.
    for (const char* key : {AppDelegate::hasLaunchedBeforeKey, AppDelegate::hasShownBackgroundNoticeKey,
                            AppDelegate::hasAppliedInitialPresetKey}) {
        // A new home for each pass keeps the flag of the previous key from deciding the next one.
        test::TempHome home;
        EXPECT_TRUE(AppDelegate::isFreshInstallation());
        Settings::shared().setValue(key, true);
        EXPECT_FALSE(AppDelegate::isFreshInstallation()) << key;
    }
}
