/*
 * Paints a level as a box filling from below, with its texts stacked above. barGaugeView works out
 * every height first, turns them into top positions, draws the texts and passes the box rectangle
 * to barGaugeStack, which picks the single fill or the core bars. Both build their rectangles from
 * what the springs in c.face.state return, so the drawn level can differ from the view's. The
 * geometry functions touch no painter; some let a rectangle pass the box's edges and count on the
 * mask in barGaugeStack to cut it.
 */
#include "widgets/gauges/looks/BarGaugeLook.h"

#include "paint/Effects.h"
#include "paint/Fonts.h"
#include "paint/Gradients.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/TextLayout.h"
#include "widgets/gauges/GaugeNumbers.h"
#include "widgets/gauges/looks/LookLayout.h"

#include <algorithm>

namespace kestrune {

using namespace paint;

namespace {
// The glass's frosted backdrop, a translucent white under its own 0.05.
constexpr double kMaterialOpacity = 0.06;
} // namespace

double BarGaugeGeometry::fillFraction(double value) { return clampedUnit(value / 100); }

QRectF BarGaugeGeometry::fillRect(const QRectF& box, double fraction)
{
    // Even an empty level shows a strip: in a box 100 high, a fraction of 0.05 gives 5 and is
    // raised to 8. In a box lower than 8 the fill rises past the top edge, where the mask cuts it.
    const double h = std::max(box.height() * fraction, kFillMinimum);
    return QRectF(box.left() + 4, box.bottom() - h, std::max(0.0, box.width() - 8), h);
}

double BarGaugeGeometry::fillRadius(double cornerRadius) { return std::max(cornerRadius - 2, 0.0); }

double BarGaugeGeometry::coreBarWidth(double boxWidth, int n)
{
    if (n <= 0)
        return 0;
    // The 12 is 6 kept free at either end of the row. A box 60 wide with 4 bars has spacing 1, so
    // each is (60 - 12 - 3) / 4 = 11.25 wide.
    return std::max(0.0, (boxWidth - 12) - coreSpacing(n) * (n - 1)) / n;
}

std::vector<QRectF> BarGaugeGeometry::coreBars(const QRectF& box, const std::vector<double>& fractions)
{
    const int n = int(fractions.size());
    std::vector<QRectF> bars;
    if (n == 0)
        return bars;
    // With many cores in a narrow box the gaps alone can use up the width: 64 bars in a box 40
    // wide come out at 0, are raised to 1, and make a row 95.5 wide that passes both sides
    // equally.
    const double s = coreSpacing(n), w = std::max(coreBarWidth(box.width(), n), 1.0);
    double x = box.center().x() - (n * w + s * (n - 1)) / 2;
    const double mid = box.center().y();
    bars.reserve(size_t(n));
    for (double f : fractions) {
        const double h = std::max(box.height() * f, kCoreMinimum);
        bars.emplace_back(x, mid - h / 2, w, h);
        x += w + s;
    }
    return bars;
}

namespace {

QLinearGradient risingGradient(const QRectF& frame, const QColor& colour, double bottomOpacity)
{
    return linearGradient(frame, {0.5, 1}, {0.5, 0}, {{0, withOpacity(colour, bottomOpacity)}, {1, colour}});
}

void singleFill(QPainter& p, const GaugeLookContext& c, const QRectF& box, const QColor& level)
{
    const double shown = c.face.state.spring(BarGaugeGeometry::kFillElement, BarGaugeGeometry::kSpring)
                             .follow(BarGaugeGeometry::fillFraction(c.view.value));
    const QRectF fill = BarGaugeGeometry::fillRect(box, shown);
    const QPainterPath shape = topRoundedRect(fill, BarGaugeGeometry::fillRadius(c.layout.cornerRadius));
    QPainterPath top;
    top.addRect(QRectF(fill.left(), fill.top(), fill.width(), 1));
    // Cutting the strip with the shape keeps it out of the corners that the rounding leaves empty.
    const QPainterPath highlight = shape.intersected(top);
    withGlow(p, withOpacity(level, 0.5), 4, [&](QPainter& q) {
        q.fillPath(shape, risingGradient(fill, level, 0.4));
        q.fillPath(highlight, grey(1, 0.5));
    }, fill);
}

void coreBar(QPainter& p, const GaugeLookContext& c, const QRectF& box, const QColor& level)
{
    // Callers must have checked hasCoreValues() first, as the pointer is followed here without a
    // test.
    const std::vector<double>& values = *c.view.values;
    std::vector<double> shown;
    shown.reserve(values.size());
    // The index in the name gives every core a spring of its own, so a core has to keep its place
    // in the values from one paint to the next.
    for (size_t i = 0; i < values.size(); ++i)
        shown.push_back(c.face.state.spring(QStringLiteral("bar.core.%1").arg(i), BarGaugeGeometry::kCoreSpring)
                            .follow(levelFraction(values[i])));
    for (const QRectF& bar : BarGaugeGeometry::coreBars(box, shown))
        p.fillPath(topRoundedRect(bar, 1.5), risingGradient(bar, level, 0.3));
}

void barGaugeStack(QPainter& p, const GaugeLookContext& c, const QRectF& box, const QColor& level)
{
    const SystemMonitorWidgetView& v = c.view;
    const QPainterPath shape = topRoundedRect(box, c.layout.cornerRadius);
    withMask(p, shape, [&](QPainter& q) {
        q.fillPath(shape, grey(1, kMaterialOpacity));
        q.fillPath(shape, grey(1, 0.05));
        // Straddles the edge; the mask keeps its inner half.
        q.strokePath(shape, makePen(grey(1, 0.2), 1));
        if (v.hasCoreValues())
            coreBar(q, c, box, level);
        else
            singleFill(q, c, box, level);
        if (const auto bolt = v.chargingSymbol()) {
            const TextStyle style = looks::boltStyle(0.2 * c.layout.m, {Shadow {grey(0, 0.6), 2, {0, 1}}});
            const double h = looks::lineHeightIn(style, *bolt, box.width());
            looks::drawBolt(q, *bolt, style, QPointF(box.center().x(), box.bottom() - h / 2), box.width());
        }
    }, box);
}

} // namespace

void barGaugeView(QPainter& p, const GaugeLookContext& c)
{
    const double m = c.layout.m;
    // Written this way round, the test also turns away a size that is no number, which m <= 0
    // would let through.
    if (!(m > 0))
        return;
    const looks::ClipToWidget clip(p, c.layout.box);
    const SystemMonitorWidgetView& v = c.view;
    const QRectF& widget = c.layout.box;
    const double width = widget.width();

    TextStyle caption(font(FontDesign::Rounded, 0.1 * m, FontWeight::Bold), withOpacity(v.themeColor, 0.9),
                      Qt::AlignCenter);
    caption.minimumScale = 0.5;
    TextStyle figure(font(FontDesign::Rounded, 0.22 * m, FontWeight::Black), Qt::white, Qt::AlignCenter);
    figure.minimumScale = 0.5;
    figure.shadows = {Shadow {grey(0, 0.6), 2, {0, 1}}};
    const QString label = v.displayLabel(), text = v.displayText();

    std::vector<double> heights;
    const bool showCaption = looks::showsCaption(m);
    if (showCaption)
        heights.push_back(looks::lineHeightIn(caption, label, width));
    heights.push_back(looks::lineHeightIn(figure, text, width));
    heights.push_back(c.layout.boxHeight);
    const std::vector<double> tops = looks::stackTops(heights, c.layout.spacing, widget.center().y());

    // Walks tops in the order the heights were pushed: the box is entry 2 with a caption and entry
    // 1 without, so the pushes and the draws have to change together.
    size_t item = 0;
    if (showCaption) {
        drawLine(p, QRectF(widget.left(), tops[item], width, heights[item]), label, caption);
        ++item;
    }
    drawLine(p, QRectF(widget.left(), tops[item], width, heights[item]), text, figure);
    ++item;
    const QRectF box(widget.center().x() - c.layout.boxWidth / 2, tops[item], c.layout.boxWidth, c.layout.boxHeight);
    barGaugeStack(p, c, box, v.levelColor());
}

} // namespace kestrune
