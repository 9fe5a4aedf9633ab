/*
 * Computes where the header and the login-item banner put their parts, as plain rectangles. The
 * header moves a cursor from the left over logo, tabs and banks, and a second edge from the right
 * over the host menu button and Sync. The banner packs its buttons from the right and leaves the
 * remaining width to the text. Widths depend on measured text, so the fonts are loaded before
 * anything is measured.
 */
#include "app/MainHostModel.h"

#include "paint/Fonts.h"
#include "paint/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace kestrune {

using namespace paint;

std::optional<HostTab> HostTabInfo::fromRawValue(const QString& raw)
{
    if (raw == "Assign")
        return HostTab::assign;
    if (raw == "Settings")
        return HostTab::settings;
    return std::nullopt;
}

namespace {
QFont sys(double size, FontWeight w) { return font(FontDesign::Default, size, w); }
} // namespace

MainHeaderLayout MainHeaderLayout::compute(double width, HostTab tab, bool withHostMenuButton)
{
    ensureFontsLoaded();
    MainHeaderLayout l;
    const double top = contentTop, h = contentHeight, mid = top + h / 2;
    double x = 8;
    l.logoSlot = QRectF(x, top, 148, h);
    l.logo = QRectF(x + 8, mid - 20, 120, 40);
    x = l.logoSlot.right() + 8;
    l.firstDivider = QRectF(x, mid - 12, 1, 24);
    x = l.firstDivider.right() + 8;

    const QFont tabFont = sys(11, FontWeight::Bold);
    for (HostTab t : HostTabInfo::allCases()) {
        // Padding, icon, gap, label, padding: a label 38.2 points wide gives 6 + 12 + 4 + 39 + 6 =
        // 67. The painting code relies on these same insets.
        const double w = 6 + 12 + 4 + std::ceil(textWidth(tabFont, HostTabInfo::rawValue(t))) + 6;
        if (!l.tabs.isEmpty())
            x += 4;
        l.tabs << QRectF(x, top, w, h);
        x += w;
    }

    double right = width - 8;
    if (withHostMenuButton) {
        l.hostMenu = QRectF(right - 36, top, 36, h);
        // Sync ends at this edge. For a width of 987 it lies at 979 without the button and at 987
        // - 8 - 36 - 8 = 935 with it.
        right = l.hostMenu->left() - 8;
    }
    if (tab == HostTab::assign) {
        x += 8;
        l.secondDivider = QRectF(x, mid - 12, 1, 24);
        x = l.secondDivider->right() + 8;
        const QFont bankFont = sys(9, FontWeight::Bold);
        const QFont numberFont = sys(15, FontWeight::Black);
        for (int n = 1; n <= MainHostRules::bankButtonCount; ++n) {
            // The wider of the two stacked lines sets the button's width.
            const double inner = std::max(textWidth(bankFont, "BANK"), textWidth(numberFont, QString::number(n)));
            const double w = 10 + std::ceil(inner) + 10;
            if (n > 1)
                x += 3;
            l.banks << QRectF(x, top, w, h);
            x += w;
        }
        const double syncW = 8 + 12 + 4 + std::ceil(textWidth(tabFont, "Sync")) + 8;
        // At least 10 points of flexible space before the Sync button.
        const double syncLeft = std::max(right - syncW, x + 10);
        l.sync = QRectF(syncLeft, top, syncW, h);
    }
    return l;
}

MainBannerLayout MainBannerLayout::compute(double top, double width)
{
    ensureFontsLoaded();
    MainBannerLayout l;
    const QFont buttonFont = sys(10, FontWeight::Bold);
    const double buttonH = std::ceil(lineHeight(buttonFont)) + 8;
    // The tallest part sets the row. If the button font's line is 12 high, the buttons are 20;
    // with a lower text line the row is 20 too, and the frame 6 + 20 + 6 = 32.
    const double rowH = std::max({14.0, std::ceil(lineHeight(sys(11, FontWeight::Medium))), buttonH});
    l.frame = QRectF(0, top, width, 6 + rowH + 6);
    const double mid = top + 6 + rowH / 2;
    l.icon = QRectF(12, mid - 7, 14, 14);
    double right = width - 12;
    l.closeButton = QRectF(right - 18, mid - 9, 18, 18);
    right = l.closeButton.left() - 10;
    const double openW = 6 + 10 + 3 + std::ceil(textWidth(buttonFont, "Open Settings")) + 6;
    l.openSettingsButton = QRectF(right - openW, mid - buttonH / 2, openW, buttonH);
    right = l.openSettingsButton.left() - 10;
    const double addW = 8 + std::ceil(textWidth(buttonFont, "Add to Login Items")) + 8;
    l.addButton = QRectF(right - addW, mid - buttonH / 2, addW, buttonH);
    const double textLeft = l.icon.right() + 10;
    // Clamped at zero, since in a narrow window the buttons can leave no room and the width would
    // turn negative.
    l.text = QRectF(textLeft, top + 6, std::max(0.0, l.addButton.left() - 10 - textLeft), rowH);
    return l;
}

} // namespace kestrune
