/*
 * Strokes thin arcs whose lengths follow springs kept in the face's state, so a new value is
 * approached over successive paints. With per-core values minimalRingView draws concentric arcs
 * and stops there. Otherwise it draws the full track, the level's arc over it, and then
 * centreStack sets the caption above the figure in the middle.
 */
#include "widgets/gauges/looks/MinimalRingLook.h"

#include "paint/Fonts.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/TextLayout.h"
#include "widgets/gauges/GaugeNumbers.h"
#include "widgets/gauges/looks/LookLayout.h"

namespace kestrune {

using namespace paint;

namespace {

void thinArc(QPainter& p, QPointF centre, double diameter, double fraction, const QColor& colour)
{
    const QPainterPath arc = levelArc(centre, diameter / 2, fraction);
    if (!arc.isEmpty())
        p.strokePath(arc, makePen(colour, 2, Qt::RoundCap));
}

void centreStack(QPainter& p, const GaugeLookContext& c, QPointF centre, double s)
{
    const SystemMonitorWidgetView& v = c.view;
    const double m = c.layout.m, width = c.layout.box.width();
    const TextStyle caption(font(FontDesign::Default, 0.1 * m, FontWeight::Light), withOpacity(v.themeColor, 0.6));
    TextStyle figure(font(FontDesign::Default, MinimalRingGeometry::figureSize(v.type, m), FontWeight::Thin),
                     v.themeColor, Qt::AlignCenter);
    figure.minimumScale = 0.4;
    const TextStyle bolt = looks::boltStyle(0.2 * m, {});
    const QString label = v.displayLabel(), text = v.displayText();
    const std::optional<QString> symbol = v.chargingSymbol();
    // The figure gets 78 % of the ring's size, 78 points of 100, but no more than the box's width.
    const double figureWidth = std::min(MinimalRingGeometry::figureWidth(s), width);

    // The figure's slot is as tall as the taller of figure and bolt; the figure is centred in it.
    double area = looks::lineHeightIn(figure, text, figureWidth);
    if (symbol)
        area = std::max(area, looks::lineHeightIn(bolt, *symbol, figureWidth));
    std::vector<double> heights;
    const bool showCaption = looks::showsCaption(m);
    if (showCaption)
        heights.push_back(looks::wrappedHeight(caption, label, width));
    heights.push_back(area);
    // Without a caption the stack has one item, so the figure takes tops.back() in either case.
    const std::vector<double> tops = looks::stackTops(heights, 2, centre.y());
    if (showCaption)
        looks::drawWrappedAt(p, caption, label, centre.x(), tops.front(), width);

    const QRectF figureArea(centre.x() - figureWidth / 2, tops.back(), figureWidth, area);
    drawLine(p, figureArea, text, figure);
    if (symbol)
        looks::drawBolt(p, *symbol, bolt, MinimalRingGeometry::boltCentre(figureArea.center(), m), figureWidth);
}

} // namespace

void minimalRingView(QPainter& p, const GaugeLookContext& c)
{
    const double s = c.layout.size;
    if (!(s > 0))
        return;
    const looks::ClipToWidget clip(p, c.layout.box);
    const SystemMonitorWidgetView& v = c.view;
    const QPointF centre = c.layout.box.center();
    const QColor level = v.levelColor();
    if (v.hasCoreValues()) {
        // Cores past the sixth get no ring. At s = 100 the six diameters run from 100 down to 70,
        // and the opacity falls from 1 by 0.15 a ring until the last, where 0.25 is raised to 0.3.
        const int k = MinimalRingGeometry::ringCount(int(v.values->size()));
        for (int i = 0; i < k; ++i) {
            // Each core index has its own spring key, so the rings move independently.
            const double shown =
                c.face.state.spring(QStringLiteral("minimal.core.%1").arg(i), MinimalRingGeometry::kSpring)
                    .follow(levelFraction((*v.values)[size_t(i)]));
            thinArc(p, centre, MinimalRingGeometry::ringDiameter(s, i), shown,
                    withOpacity(level, MinimalRingGeometry::ringOpacity(i)));
        }
        return;
    }
    p.setPen(makePen(withOpacity(v.themeColor, 0.1), 1));
    p.setBrush(Qt::NoBrush);
    // The track shares the arc's diameter and is drawn first, so the wider arc covers it.
    p.drawEllipse(centre, s / 2, s / 2);
    thinArc(p, centre, s, c.face.state.spring(MinimalRingGeometry::kArcElement, MinimalRingGeometry::kSpring)
                              .follow(levelFraction(v.value)), level);
    centreStack(p, c, centre, s);
}

} // namespace kestrune
