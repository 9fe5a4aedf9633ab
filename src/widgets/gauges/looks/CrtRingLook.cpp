/*
 * Paints a ring, an arc over it for the level, and a column of text in the middle. crtRingView
 * resolves the spring first and then hands three closures to paintInParts, for track, arc and
 * figures. The closures refer to locals of crtRingView, so they must have finished when it
 * returns. Only the track is kept as a cached layer, as it depends on the size alone.
 */
#include "widgets/gauges/looks/CrtRingLook.h"

#include "paint/Effects.h"
#include "paint/Fonts.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/TextLayout.h"
#include "widgets/gauges/GaugeNumbers.h"
#include "widgets/gauges/brand/PaintInParts.h"

#include <algorithm>

namespace kestrune {

using namespace paint;

QColor CrtRingGeometry::red() { return rgbF(1.0, 0.0, 0.24); }
QColor CrtRingGeometry::green() { return rgbF(0.0, 1.0, 0.25); }

CrtRingGeometry::Lines CrtRingGeometry::split(const QString& text)
{
    // A text of "120 GB / 500 GB" gives "120 GB" and "500 GB"; one without the separator becomes
    // the first line whole, with N/A under it.
    const QStringList parts = text.split(QStringLiteral(" / "));
    const QString na = QStringLiteral("N/A");
    if (parts.isEmpty())
        return {na, na};
    return {parts.first(), parts.size() > 1 ? parts.last() : na};
}

namespace {

void crtFigures(QPainter& p, const GaugeLookContext& c, QPointF centre)
{
    const double m = c.layout.m;
    const SystemMonitorWidgetView& v = c.view;
    const double column = CrtRingGeometry::columnWidth(m), gap = 0.02 * m;
    const CrtRingGeometry::Lines lines = CrtRingGeometry::split(v.text);
    TextStyle first(font(FontDesign::Monospaced, 0.12 * m, FontWeight::Bold), CrtRingGeometry::red(), Qt::AlignCenter);
    first.minimumScale = 0.5;
    TextStyle second = first;
    second.color = CrtRingGeometry::green();
    // Each line shrinks by itself, down to half size, so a long one leaves the other alone. The
    // row heights come from these fitted fonts, and the 0.5 has to match minimumScale or the rows
    // could differ from what drawLine paints.
    const QFont f1 = fittedFont(first.font, lines.first, column, 0.5);
    const QFont f2 = fittedFont(second.font, lines.second, column, 0.5);
    const double h1 = lineHeight(f1), h2 = lineHeight(f2);

    const bool caption = CrtRingGeometry::showsCaption(m);
    const TextStyle label(font(FontDesign::Monospaced, 0.08 * m, FontWeight::Bold), withOpacity(v.themeColor, 0.8),
                          Qt::AlignCenter);
    // The extra 2 is space under the caption, on top of the gap; the caption's own rectangle
    // leaves it out again.
    const double hc = caption ? lineHeight(label.font) + 2 : 0;
    const double total = (caption ? hc + gap : 0) + h1 + gap + h2;
    const double left = centre.x() - column / 2;
    double y = centre.y() - total / 2;
    if (caption) {
        drawLine(p, QRectF(left, y, column, hc - 2), v.displayLabel(), label);
        y += hc + gap;
    }
    drawLine(p, QRectF(left, y, column, h1), lines.first, first);
    drawLine(p, QRectF(left, y + h1 + gap, column, h2), lines.second, second);
}

} // namespace

void crtRingView(QPainter& p, const GaugeLookContext& c)
{
    const double m = c.layout.m;
    if (!(m > 0))
        return;
    const QPointF centre = c.layout.box.center();
    const double lw = CrtRingGeometry::lineWidth(m), R = CrtRingGeometry::radius(m);
    const double shown =
        c.face.state.spring(CrtRingGeometry::kArcElement, CrtRingGeometry::kSpring).follow(levelFraction(c.view.value));
    // The arc with its two glows and the figures each come out as one layer
    // laid on, so they are painted on other cores while the track is painted
    // here.
    paintInParts(p, c.layout.box.size(), c.face.cache.paintsDirectly(), {[&](QPainter& q) {
        // The track's glow spreads about three blur radii past the stroke.
        const double half = R + lw / 2 + 12;
        // At m = 100 the radius is 38 and the stroke 6, so half is 38 + 3 + 12 = 53 and the layer
        // is 106 square.
        const QRectF trackRect(centre.x() - half, centre.y() - half, 2 * half, 2 * half);
        drawCachedLayer(q, LayerKey::of(QStringLiteral("crt.track"), m), trackRect, [&](QPainter& lp) {
            const QPointF lc(half, half);
            withGlow(lp, withOpacity(CrtRingGeometry::green(), 0.8), 6, [&](QPainter& r) {
                r.setPen(makePen(withOpacity(CrtRingGeometry::green(), 0.4), lw, Qt::RoundCap));
                r.drawEllipse(lc, R, R);
            });
        }, c.face.cache);
    }, [&](QPainter& q) {
        const QPainterPath arc = levelArc(centre, R, shown);
        if (arc.isEmpty())
            return;
        const QColor red = CrtRingGeometry::red();
        // A path's bounds leave out the pen, so half the stroke's width is added on each side.
        withShadows(q, {Shadow {red, 8, {}}, Shadow {withOpacity(red, 0.6), 4, {}}},
                    [&](QPainter& r) { r.strokePath(arc, makePen(red, lw, Qt::RoundCap)); },
                    arc.boundingRect().adjusted(-lw / 2, -lw / 2, lw / 2, lw / 2));
    }, [&](QPainter& q) { crtFigures(q, c, centre); }});
}

} // namespace kestrune
