/*
 * Draws a battery panel as a row of blocks that light from the left, all in one colour chosen by
 * the charge. The feed's text is not shown; it is searched for signs of mains power, which decide
 * the lamp and the wording of the footer. paint() settles the lamp first, queues the static
 * layers, then builds the blocks from layout() and hands header, lit blocks and footer over as
 * separate parts. Those parts share the layout and the block list by reference.
 */
#include "widgets/gauges/hardware/MilitaryBatteryCellView.h"

#include "core/CFormat.h"
#include "paint/Fonts.h"
#include "paint/Palette.h"
#include "paint/Pens.h"
#include "paint/TextLayout.h"
#include "widgets/LayersAhead.h"
#include "widgets/gauges/GaugeNumbers.h"
#include "widgets/gauges/GaugeParts.h"
#include "widgets/gauges/SystemMonitorWidgetView.h"
#include "widgets/gauges/hardware/HardwareBezelView.h"

#include <QCoreApplication>
#include <algorithm>

namespace kestrune {

using namespace paint;

namespace {

// Every text goes through one translation context, so a translation has to be filed under that
// name; without one, Qt returns the source text itself.
QString localised(const char* source) { return QCoreApplication::translate("SystemMonitorWidgetView", source); }

QFont percentFont(double m) { return font(FontDesign::Monospaced, std::max(0.095 * m, 9.0), FontWeight::Heavy); }
QFont stateFont(double m) { return font(FontDesign::Monospaced, std::max(0.062 * m, 6.0), FontWeight::Bold); }
QFont plateFont(double m) { return font(FontDesign::Monospaced, std::max(0.06 * m, 6.0), FontWeight::Heavy); }

PilotLEDIndicatorView mainsLamp(bool on) { return {on, LEDColor::amber, QStringLiteral("MAINS"), 4}; }
StencilLabelView plateCaption(double m) { return {QStringLiteral("POWER CELL"), std::max(0.07 * m, 6.5), grey(0.75)}; }

} // namespace

bool MilitaryBatteryCellView::isOnMains() const
{
    // Either sign may stand anywhere in the text. The bolt is looked for in the text as given, the
    // letters in a lower-case copy so that CHG and Chg both match.
    if (text.contains(chargingBolt()))
        return true;
    const QString lower = text.toLower();
    return lower.contains(u"chg") || lower.contains(u"ac");
}

int MilitaryBatteryCellView::litBlocks() const { return litCount(value, blockCount); }

QColor MilitaryBatteryCellView::levelColor() const
{
    // The lower limit is tested first, since a critical value is also a low one. Both limits are
    // inclusive: 15 is red, 15.5 and 30 are amber, 30.5 is green.
    if (value <= kCritical)
        return rgbF(1.0, 0.22, 0.22);
    if (value <= kLow)
        return rgbF(1.0, 0.72, 0.1);
    return rgbF(0.25, 0.95, 0.5);
}

QString MilitaryBatteryCellView::plate() { return localised("24V REG"); }

QString MilitaryBatteryCellView::powerState() const
{
    // Mains power outranks the charge: at 10 percent on mains the text is the AC one, not the
    // critical one.
    if (isOnMains())
        return localised("AC LINE ACTIVE");
    return isCritical() ? localised("BATTERY CRITICAL") : localised("DC DISCHARGE");
}

QColor MilitaryBatteryCellView::powerStateColor() const { return isCritical() ? palette::red() : grey(0.55); }

MilitaryBatteryCellView::Layout MilitaryBatteryCellView::layout(const QRectF& rect) const
{
    const double headerH = std::max({mainsLamp(isOnMains()).extent().height(), plateCaption(minDim).extent().height(),
                                     lineHeight(percentFont(minDim))});
    const double footerH = std::max(lineHeight(stateFont(minDim)), lineHeight(plateFont(minDim)));
    const RackPanelRows rows =
        RackPanelRows::layout(rect, {7, 6}, headerH, 4, std::max(0.22 * minDim, 14.0), footerH);
    // The cells are cut from the middle row here, so paint() takes its block count from them. With
    // 8 blocks in a row 184 wide, 7 gaps of 3 leave 20.375 for each.
    return {rows.header, rows.middle, rows.footer, equalCells(rows.middle, blockCount, 3)};
}

void MilitaryBatteryCellView::paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const
{
    // The lamp and the bezel's front are painted ahead while the panel is
    // painted here; the lit blocks with their glow, and the footer, on other
    // cores while the header and the dark blocks are painted here.
    const HardwareBezelView bezel(8, true);
    // Built once and used for both the layer painted ahead and the header, so the two describe the
    // same lamp.
    const PilotLEDIndicatorView lamp = mainsLamp(isOnMains());
    LayersAhead statics(painterPixelRatio(p));
    paintBezelAhead(statics, bezel, rect, {lamp}, ctx.cache);
    bezel.paint(p, rect, [&](QPainter& q, const QRectF& r) {
        const Layout l = layout(r);
        const QColor level = levelColor();
        std::vector<LedSegment> blocks;
        const int lit = litBlocks();
        for (int i = 0; i < int(l.cells.size()); ++i)
            blocks.push_back({l.cells[size_t(i)], level, i < lit});
        paintPartsIn(q, r, ctx.cache.paintsDirectly(), {[&](QPainter& h) {
            // The lamp's layer has to be in the cache before the header asks for it.
            statics.wait();
            drawRackHeader(h, l.header, lamp, plateCaption(minDim), cFormat("%.0f%%", value), percentFont(minDim),
                           level, ctx.cache);
            drawDarkSegments(h, blocks, 2);
        }, [&](QPainter& h) {
            drawLitSegments(h, blocks, 2, 0.7);
            h.setPen(Qt::NoPen);
            // A faint line one point high, set in by 1 from the top and sides of each lit block.
            // It has to follow drawLitSegments to lie on top of the colour, and its width is held
            // at 0 for blocks narrower than 2.
            for (const LedSegment& b : blocks)
                if (b.lit)
                    h.fillRect(QRectF(b.rect.left() + 1, b.rect.top() + 1, std::max(0.0, b.rect.width() - 2), 1),
                               grey(1, 0.4));
        }, [&](QPainter& h) {
            drawRackFooter(h, l.footer, powerState(), stateFont(minDim), powerStateColor(), plate(),
                           plateFont(minDim), grey(1, 0.25));
        }});
    }, ctx.cache);
}

} // namespace kestrune
