/*
 * Paints a half-circle gauge with a level arc and needle, or one thin needle per core.
 * dashboardGaugeView draws the dashed track first and then branches: singleFigure adds arc, needle
 * and readout in that order, while core values get needles alone, without any text. Arc and needle
 * are fed the same sprung fraction, so they move together. The track is a cached layer; the parts
 * that follow the level are painted afresh.
 */
#include "widgets/gauges/looks/DashboardGaugeLook.h"

#include "paint/Effects.h"
#include "paint/Fonts.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/TextLayout.h"
#include "widgets/gauges/GaugeNumbers.h"
#include "widgets/gauges/looks/LookLayout.h"

#include <algorithm>

namespace kestrune {

using namespace paint;

QRectF DashboardGeometry::needleRect(QPointF centre, double radius, double width)
{
    // The needle stands upright with its foot on the centre, as y grows downwards: a radius of 50
    // makes it 45 long. turnedNeedle swings it from there.
    const double length = 0.9 * radius;
    return QRectF(centre.x() - width / 2, centre.y() - length, width, length);
}

// Falls by 0.05 a core: 1 for the first, 0.95 for the second, and 0.2 from index 16 on, so that
// late cores still show.
double DashboardGeometry::coreNeedleOpacity(int i) { return std::max(1 - 0.05 * i, 0.2); }

namespace {

QPainterPath turnedNeedle(QPointF centre, double radius, double width, double fraction)
{
    QPainterPath rect;
    rect.addRect(DashboardGeometry::needleRect(centre, radius, width));
    return turnAbout(centre, DashboardGeometry::needleAngle(fraction)).map(rect);
}

// The half circle from 9 o'clock over the top to 3 o'clock; at a fraction,
// the part of it from the left end.
QPainterPath trackArc(QPointF centre, double r, double fraction)
{
    // The trim counts shares of the whole circle, so the fraction is halved: 0.5 becomes a quarter
    // circle, from the left end to the top.
    return trimmedCircle(centre, r, 0, fraction / 2, 180);
}

void dashboardTrack(QPainter& p, const GaugeLookContext& c, QPointF centre, double r, double lw)
{
    const double half = r + lw / 2 + 1;
    // Only the upper half is needed, with 1 more below the centre line: radius 50 and width 10
    // give half = 56 and a layer 112 by 57.
    const QRectF rect(centre.x() - half, centre.y() - half, 2 * half, half + 1);
    drawCachedLayer(p, LayerKey::of(QStringLiteral("dashboard.track"), r, lw, c.view.themeColor), rect,
                    [&](QPainter& lp) {
        const QPen pen = dashed(makePen(withOpacity(c.view.themeColor, 0.15), lw),
                                {DashboardGeometry::kDash, DashboardGeometry::kDash});
        strokePath(lp, trackArc(QPointF(half, half), r, 1), pen);
    }, c.face.cache);
}

Shadow figureShadow() { return {grey(0, 0.5), 2, {}}; }

TextStyle figureStyle(double m)
{
    // dashboardReadout measures with this style and dashboardFigure draws with it; building it in
    // one place keeps the row's height true to the text.
    TextStyle figure(font(FontDesign::Rounded, 0.2 * m, FontWeight::Black), Qt::white, Qt::AlignCenter);
    figure.minimumScale = 0.5;
    figure.shadows = {figureShadow()};
    return figure;
}

void dashboardFigure(QPainter& p, const GaugeLookContext& c, const QRectF& line)
{
    const SystemMonitorWidgetView& v = c.view;
    const double m = c.layout.m;
    drawLine(p, line, v.displayText(), figureStyle(m));
    if (const auto bolt = v.chargingSymbol())
        looks::drawBolt(p, *bolt, looks::boltStyle(0.2 * m, {figureShadow()}), DashboardGeometry::boltCentre(line.center(), m),
                        line.width());
}

void dashboardReadout(QPainter& p, const GaugeLookContext& c, QPointF centre, double r)
{
    const SystemMonitorWidgetView& v = c.view;
    const double m = c.layout.m, width = c.layout.box.width(), left = c.layout.box.left();
    TextStyle caption(font(FontDesign::Rounded, 0.08 * m, FontWeight::Bold), withOpacity(v.themeColor, 0.9),
                      Qt::AlignCenter);
    caption.minimumScale = 0.5;
    const QString label = v.displayLabel();
    // The figure is the first row and the caption the second, so heights and tops share the same
    // indexes below.
    std::vector<double> heights {looks::lineHeightIn(figureStyle(m), v.displayText(), width)};
    const bool showCaption = looks::showsCaption(m);
    if (showCaption)
        heights.push_back(looks::lineHeightIn(caption, label, width));
    const std::vector<double> tops = looks::stackTops(heights, 2, DashboardGeometry::readoutCentreY(centre, r));
    dashboardFigure(p, c, QRectF(left, tops[0], width, heights[0]));
    if (showCaption)
        drawLine(p, QRectF(left, tops[1], width, heights[1]), label, caption);
}

void singleFigure(QPainter& p, const GaugeLookContext& c, QPointF centre, double r, double lw, const QColor& level)
{
    const double shown = c.face.state.spring(DashboardGeometry::kLevelElement, DashboardGeometry::kSpring)
                             .follow(levelFraction(c.view.value));
    const QPainterPath arc = trackArc(centre, r, shown);
    // At an empty level the arc is left out, but the needle is still drawn.
    if (!arc.isEmpty()) {
        const QPainterPath outline = strokeOutline(arc, makePen(level, lw));
        withGlow(p, withOpacity(level, 0.5), 5, [&](QPainter& q) { q.fillPath(outline, level); },
                 outline.boundingRect());
    }
    const QPainterPath needle = turnedNeedle(centre, r, 2, shown);
    withShadow(p, Shadow {grey(0, 0.4), 2, {0, 1}}, [&](QPainter& q) { q.fillPath(needle, c.view.themeColor); },
               needle.boundingRect());
    dashboardReadout(p, c, centre, r);
}

void dashboardCoreNeedle(QPainter& p, const GaugeLookContext& c, int index, QPointF centre, double r,
                         const QColor& level)
{
    // The index must lie within the core values, which the loop in dashboardGaugeView sees to.
    const double shown =
        c.face.state.spring(QStringLiteral("dashboard.core.%1").arg(index), DashboardGeometry::kCoreSpring)
            .follow(levelFraction((*c.view.values)[size_t(index)]));
    p.fillPath(turnedNeedle(centre, r, 1, shown), withOpacity(level, DashboardGeometry::coreNeedleOpacity(index)));
}

} // namespace

void dashboardGaugeView(QPainter& p, const GaugeLookContext& c)
{
    const double r = c.layout.radius, lw = c.layout.lineWidth;
    if (!(r > 0))
        return;
    const looks::ClipToWidget clip(p, c.layout.box);
    const QPointF centre = DashboardGeometry::gaugeCentre(c.layout.box, c.layout.offsetY);
    const QColor level = c.view.levelColor();
    dashboardTrack(p, c, centre, r, lw);
    if (c.view.hasCoreValues()) {
        // Later needles lie over earlier ones but are fainter, so a needle underneath can show
        // through.
        for (int i = 0; i < int(c.view.values->size()); ++i)
            dashboardCoreNeedle(p, c, i, centre, r, level);
    } else {
        singleFigure(p, c, centre, r, lw, level);
    }
}

} // namespace kestrune
