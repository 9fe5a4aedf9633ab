/*
 * Turns the layer's size, the trigger's frame and the suggestions' sizes into the drawer's
 * rectangles, in one pass from top to bottom. The placement gives the top and width, and the top
 * in turn feeds the scroll limit. The source and preview columns are then laid out separately with
 * a running y. The taller of the two sets the content height, which the scroll limit caps before
 * the footer is put underneath. Nothing is kept between calls, so a change of input needs a new
 * compute.
 */
#include "pickers/IconDrawerLayout.h"

#include "paint/Fonts.h"
#include "paint/TextLayout.h"
#include "pickers/DrawerFrame.h"

#include <algorithm>
#include <cmath>

namespace kestrune {

using namespace paint;

namespace {

constexpr double columnPadding = 8;
constexpr double columnSpacing = 8;
constexpr double symbolFrame = 16;
constexpr double labelSpacing = 8;

double sourceButtonHeight() { return 16 + std::max(lineHeight(font(FontDesign::Default, 11)), symbolFrame); }
double suggestionButtonHeight()
{
    // The 12 is 6 above and 6 below the two text lines, the same inset that paintContent takes off
    // the button before drawing them.
    return 12 + lineHeight(font(FontDesign::Default, 11)) + lineHeight(font(FontDesign::Default, 8));
}

} // namespace

// R is a strip kept free at the bottom. With H 800 it is 96, and a trigger ending at 300 gives
// below 305, so the limit is 704 - 305 - 60 = 339. A trigger ending at 500 leaves less than 280
// under it, so the limit is measured from top instead and held between 140 and 220.
double IconDrawerLayout::scrollHeightLimit(const QSizeF& layer, const QRectF& trigger, double top)
{
    const double H = layer.height();
    const double R = std::max(0.12 * H, 80.0);
    const double below = trigger.y() + trigger.height() + 5;
    if (H - R < below + 280)
        return std::max(std::min(H - R - 5 - top - 60, 220.0), 140.0);
    return std::max(H - R - below - 60, 150.0);
}

IconDrawerLayout IconDrawerLayout::compute(const QSizeF& layer, const QRectF& trigger,
                                           const QList<QSize>& suggestionSizes, bool cropShown)
{
    IconDrawerLayout l;
    const DrawerPlacement placement = drawerPlacement(DrawerKind::Icon, layer, trigger);
    l.top = placement.top;
    l.width = placement.width;
    l.scrollLimit = scrollHeightLimit(layer, trigger, l.top);
    const double W = l.width;

    // Source column.
    const double sourceWidth = std::round(0.45 * W);
    double y = columnPadding;
    const double buttonWidth = std::max(sourceWidth - 2 * columnPadding, 0.0);
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            y += columnSpacing;
        l.sourceButtons.append(QRectF(columnPadding, y, buttonWidth, sourceButtonHeight()));
        y += sourceButtonHeight();
    }
    if (!suggestionSizes.isEmpty()) {
        y += columnSpacing;
        // The rule sits in a band of 9: 4 above, 1 for itself, 4 below. Each button then adds its
        // own columnSpacing.
        l.suggestionDivider = QRectF(columnPadding, y + 4, buttonWidth, 1);
        y += 9;
        const QFont title = font(FontDesign::Default, 11);
        const QFont size = font(FontDesign::Default, 8);
        for (int i = 0; i < suggestionSizes.size(); ++i) {
            y += columnSpacing;
            const double text = std::max(textWidth(title, suggestionTitle(i)),
                                         textWidth(size, suggestionSize(suggestionSizes[i])));
            // As wide as the wider text line needs, but never wider than a source button. Text 70
            // wide gives 114, centred in the source column.
            const double w = std::min(10 + symbolFrame + labelSpacing + std::ceil(text) + 10, buttonWidth);
            l.suggestionButtons.append(QRectF((sourceWidth - w) / 2, y, w, suggestionButtonHeight()));
            y += suggestionButtonHeight();
        }
    }
    const double sourceHeight = y + columnPadding;

    // Preview column.
    const double previewX = sourceWidth + 1;
    const double previewWidth = std::max(W - previewX, 0.0);
    l.previewBox = QRectF(previewX + (previewWidth - previewSide) / 2, 16, previewSide, previewSide);
    double previewHeight = 16 + previewSide + 16;
    if (cropShown) {
        const double x = previewX + 16;
        const double w = std::max(previewWidth - 32, 0.0);
        const double titleHeight = lineHeight(font(FontDesign::Default, 10, FontWeight::Bold));
        l.cropTitle = QRectF(x, previewHeight, w, titleHeight);
        const double rowTop = previewHeight + titleHeight + 8;
        // Four buttons share the width with three gaps of 6, so w 198 gives 45 each. Index 5 lands
        // in column 1 of the second row.
        const double bw = std::max((w - 3 * 6) / 4, 0.0);
        for (int i = 0; i < 8; ++i)
            l.cropButtons.append(QRectF(x + (i % 4) * (bw + 6), rowTop + (i / 4) * (44 + 6), bw, 44));
        previewHeight = rowTop + 44 + 6 + 44 + 12;
    }

    l.contentHeight = std::max(sourceHeight, previewHeight);
    l.sourceColumn = QRectF(0, 0, sourceWidth, l.contentHeight);
    l.columnDivider = QRectF(sourceWidth, 0, 1, l.contentHeight);
    l.previewColumn = QRectF(previewX, 0, previewWidth, l.contentHeight);

    // The drawer's column: scroll area, divider, footer.
    const double scrollHeight = std::min(l.contentHeight, l.scrollLimit);
    l.scrollArea = QRectF(0, 0, W, scrollHeight);
    l.footerDivider = QRectF(0, scrollHeight, W, 1);
    const double buttonHeight = 16 + lineHeight(font(FontDesign::Default, 11, FontWeight::Bold));
    l.footer = QRectF(0, scrollHeight + 1, W, 8 + buttonHeight + 8);
    const double half = std::max((W - 20 - 12) / 2, 0.0);
    l.cancelButton = QRectF(10, l.footer.top() + 8, half, buttonHeight);
    l.confirmButton = QRectF(10 + half + 12, l.footer.top() + 8, half, buttonHeight);
    l.height = l.footer.bottom();
    return l;
}

} // namespace kestrune
