#include "widgets/gauges/looks/RingGaugeLook.h"

#include "paint/Effects.h"
#include "paint/Fonts.h"
#include "paint/Gradients.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/TextLayout.h"
#include "widgets/gauges/GaugeNumbers.h"
#include "widgets/gauges/brand/PaintInParts.h"
#include "widgets/gauges/looks/BandedFill.h"

#include <algorithm>
#include <cmath>

namespace kestrune {

using namespace paint;

double RingGaugeGeometry::coreRingWidth(double lineWidth, int n)
{
    const int k = n <= 1 ? 1 : n / 2;
    return lineWidth / k;
}

double RingGaugeGeometry::coreRingDiameter(double size, double ringWidth, int i)
{
    return size - ringWidth - 1.5 * ringWidth * i;
}

namespace {

QRectF squareAround(QPointF c, double side) { return QRectF(c.x() - side / 2, c.y() - side / 2, side, side); }

constexpr double kShadeWidth = 2;

// The track's inner shading: a 2 pt black line at 20 %, blurred by 2 pt and
// shown through itself (as a mask at 20 %). Across a circle this wide the
// blur is the line's profile convolved with the Gaussian (standard deviation
// 1 pt), so a radial gradient draws it in one stroke instead of blurring a
// layer the size of the ring.
QBrush innerShade(QPointF centre, double r)
{
    const double outer = r + kShadeWidth / 2, sigma = 1;
    QRadialGradient g(centre, outer);
    auto phi = [](double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); };
    constexpr int kStops = 24;
    for (int i = 0; i <= kStops; ++i) {
        const double d = -kShadeWidth / 2 + kShadeWidth * i / kStops; // from the line's middle, outwards
        const double blurred = phi((kShadeWidth / 2 - d) / sigma) - phi((-kShadeWidth / 2 - d) / sigma);
        g.setColorAt((r + d) / outer, grey(0, 0.2 * 0.2 * blurred));
    }
    return QBrush(g);
}

void singleTrack(QPainter& p, const GaugeLookContext& c, QPointF centre, double s, double lw)
{
    const SystemMonitorWidgetView& v = c.view;
    const double r = (s - lw) / 2;
    // Track and its inner shading stay as they are while the level moves.
    const double pad = 4;
    drawCachedLayer(p, LayerKey::of(QStringLiteral("ring.track"), s, lw, v.themeColor), squareAround(centre, s + 2 * pad),
                    [&](QPainter& lp) {
        const QPointF lc(s / 2 + pad, s / 2 + pad);
        lp.setPen(makePen(withOpacity(v.themeColor, 0.1), lw, Qt::RoundCap));
        lp.drawEllipse(lc, r, r);
        lp.strokePath(circle(lc, r), makePen(innerShade(lc, r), kShadeWidth));
    }, c.face.cache);
}

// The level arc, as parts painted side by side need it: each builds its own
// path, since a path shared between threads fills its cached outline in
// from both at once.
struct LevelArc {
    QPointF centre;
    double radius = 0, shown = 0, width = 0;
    QColor from, to;

    QPainterPath path() const { return levelArc(centre, radius, shown); }
    QRectF bounds(const QPainterPath& arc) const
    {
        return arc.boundingRect().adjusted(-width / 2, -width / 2, width / 2, width / 2);
    }
    // The gradient turns with the arc: pure theme colour at 9 o'clock, round to the level colour.
    QPen pen() const { return makePen(QBrush(conicalGradient(centre, -180, {{0, from}, {1, to}})), width, Qt::RoundCap); }
    QColor glow() const { return withOpacity(to, 0.6); }
    bool opaque() const { return from.alpha() == 255 && to.alpha() == 255; }
};

LevelArc levelArcOf(const GaugeLookContext& c, QPointF centre, double s, double lw, const QColor& level)
{
    const double shown = c.face.state.spring(RingGaugeGeometry::kArcElement, RingGaugeGeometry::kSpring)
                             .follow(levelFraction(c.view.value));
    return {centre, (s - lw) / 2, shown, lw, c.view.themeColor, level};
}

constexpr double kArcGlowRadius = 6;

void coreTracks(QPainter& p, const GaugeLookContext& c, QPointF centre, double s, double lw)
{
    const SystemMonitorWidgetView& v = c.view;
    const int n = int(v.values->size());
    const double w = RingGaugeGeometry::coreRingWidth(lw, n);
    drawCachedLayer(p, LayerKey::of(QStringLiteral("ring.cores"), s, lw, n, v.themeColor), squareAround(centre, s),
                    [&](QPainter& lp) {
        // Neighbouring tracks overlap by a quarter of their width, so together
        // they cover one band from the outer ring's edge to the inner one's.
        const QPointF lc(s / 2, s / 2);
        const double outer = RingGaugeGeometry::coreRingDiameter(s, w, 0) / 2 + w / 2;
        const double inner = std::max(0.0, RingGaugeGeometry::coreRingDiameter(s, w, n - 1) / 2 - w / 2);
        lp.fillPath(cutOut(circle(lc, outer), circle(lc, inner)), withOpacity(v.themeColor, 0.1));
    }, c.face.cache);
}

// Each core's arc as far as its spring has brought it.
std::vector<double> coreLevels(const GaugeLookContext& c)
{
    std::vector<double> shown;
    for (size_t i = 0; i < c.view.values->size(); ++i)
        shown.push_back(c.face.state.spring(QStringLiteral("ring.core.%1").arg(i), RingGaugeGeometry::kCoreSpring)
                            .follow(levelFraction((*c.view.values)[i])));
    return shown;
}

void coreArcs(QPainter& p, const std::vector<double>& shown, QPointF centre, double s, double lw, const QColor& level)
{
    const int n = int(shown.size());
    const double w = RingGaugeGeometry::coreRingWidth(lw, n);
    QPainterPath arcs;
    for (int i = 0; i < n; ++i)
        arcs.addPath(levelArc(centre, RingGaugeGeometry::coreRingDiameter(s, w, i) / 2, shown[size_t(i)]));
    if (arcs.isEmpty())
        return;
    // Neighbouring arcs overlap and share edge pixels: one outline for all
    // of them (arcs filled one by one leave faint seams where they meet).
    const QPainterPath outline = strokeOutline(arcs, makePen(level, w, Qt::RoundCap));
    withGlow(p, withOpacity(level, 0.5), 2, [&](QPainter& q) { fillSolid(q, outline, level); }, outline.boundingRect());
}

void ringCenterText(QPainter& p, const GaugeLookContext& c, QPointF centre, double s)
{
    const SystemMonitorWidgetView& v = c.view;
    TextStyle figure(font(FontDesign::Rounded, 0.18 * s, FontWeight::Black), Qt::white, Qt::AlignCenter);
    figure.minimumScale = 0.5;
    figure.shadows = {Shadow {grey(0, 0.5), 2, {0, 1}}};
    const double width = c.layout.box.width();
    const QFont ff = fittedFont(figure.font, v.text, std::max(0.0, width - 8), 0.5);
    const double fh = lineHeight(ff);
    const bool caption = RingGaugeGeometry::showsCaption(s);
    TextStyle label(font(FontDesign::Rounded, 0.1 * s, FontWeight::Bold), withOpacity(v.themeColor, 0.9),
                    Qt::AlignCenter);
    label.minimumScale = 0.5;
    const QString captionText = v.displayLabel();
    const double ch = caption ? lineHeight(fittedFont(label.font, captionText, width, 0.5)) : 0;
    const double top = centre.y() - (fh + ch) / 2;
    drawLine(p, QRectF(c.layout.box.left() + 4, top, std::max(0.0, width - 8), fh), v.text, figure);
    if (caption)
        drawLine(p, QRectF(c.layout.box.left(), top + fh, width, ch), captionText, label);
}

} // namespace

void ringGaugeView(QPainter& p, const GaugeLookContext& c)
{
    const double s = c.layout.size, lw = c.layout.lineWidth;
    if (!(s > 0))
        return;
    const QPointF centre = c.layout.box.center();
    const QColor level = c.view.levelColor();
    if (c.view.hasCoreValues()) {
        // The arcs with their glow and the figure are painted on other cores
        // while the tracks are painted here.
        const std::vector<double> shown = coreLevels(c);
        paintInParts(p, c.layout.box.size(), c.face.cache.paintsDirectly(),
                     {[&](QPainter& q) { coreTracks(q, c, centre, s, lw); },
                      [&](QPainter& q) { coreArcs(q, shown, centre, s, lw, level); },
                      [&](QPainter& q) { ringCenterText(q, c, centre, s); }});
        return;
    }
    const LevelArc arc = levelArcOf(c, centre, s, lw, level);
    // The arc's glow, the arc and the figure each come out as one layer laid
    // on, so they are painted on other cores while the track is painted here.
    // The glow is cast by the arc's alpha alone: where its colours are
    // opaque, a plain pen draws the same caster for less.
    std::vector<std::function<void(QPainter&)>> parts {[&](QPainter& q) { singleTrack(q, c, centre, s, lw); }};
    if (!arc.path().isEmpty()) {
        parts.push_back([&](QPainter& q) {
            const QPainterPath path = arc.path();
            drawShadowOf(q, Shadow {arc.glow(), kArcGlowRadius, {}}, [&](QPainter& r) {
                r.strokePath(path, arc.opaque() ? makePen(Qt::black, arc.width, Qt::RoundCap) : arc.pen());
            }, arc.bounds(path));
        });
        parts.push_back([&](QPainter& q) {
            q.strokePath(arc.path(), arc.pen());
            ringCenterText(q, c, centre, s);
        });
    } else {
        parts.push_back([&](QPainter& q) { ringCenterText(q, c, centre, s); });
    }
    paintInParts(p, c.layout.box.size(), c.face.cache.paintsDirectly(), parts);
}

} // namespace kestrune
