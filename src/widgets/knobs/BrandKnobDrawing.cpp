/*
 * Builds the pieces the two brands' knobs are painted from, sized from the knob's frame or a
 * content length, with a least width for some strokes. The costly Vellmore parts can be begun
 * early: VellmoreValueArcs starts its glows on construction and lays them in draw(), and one body
 * painter serves both the call that paints ahead and the call that draws. The Brennhalt side is a
 * ring of ticks and a container set up for knob contents.
 */
#include "widgets/knobs/BrandKnobDrawing.h"

#include "paint/Gradients.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "widgets/knobs/KnobBrandThemes.h"
#include "widgets/meters/vellmore/MachinedAluminumBezel.h"

#include <algorithm>

namespace kestrune {

using namespace paint;

void drawVellmorePlate(QPainter& p, const QRectF& rect, LayerCache& cache)
{
    p.save();
    // The bezel is given only a size, so the origin is moved to rect's corner first.
    p.translate(rect.topLeft());
    MachinedAluminumBezelBackground {rect.width(), rect.height(), true}.paintCached(p, cache);
    p.restore();
}

void drawVellmoreRimRing(QPainter& p, const KnobFrame& f)
{
    const double R = 0.35 * f.s;
    strokePath(p, circle(f.centre, 1.03 * R), makePen(grey(0, 0.6), std::max(0.025 * f.s, 2.0), Qt::RoundCap));
}

namespace {

// The arcs' paths and pens.
QPainterPath glowArc(const KnobFrame& f, double value) { return trimmedCircle(f.centre, 1.04 * 0.35 * f.s, 0, value / 100, -90); }
QPen glowPen(const KnobFrame& f, const QColor& accent)
{
    return makePen(withOpacity(accent, 0.55), std::max(0.055 * f.s, 4.0), Qt::RoundCap);
}
QPainterPath sharpArc(const KnobFrame& f, double value) { return trimmedCircle(f.centre, 1.02 * 0.35 * f.s, 0, value / 100, -90); }
QPen sharpPen(const KnobFrame& f, const QColor& accent)
{
    return makePen(withOpacity(accent, 0.85), std::max(0.02 * f.s, 1.5), Qt::RoundCap);
}

} // namespace

VellmoreValueArcs::VellmoreValueArcs(const QPainter& p, const KnobFrame& f, double value, const QColor& accent)
    : f_(f)
    , value_(value)
    , accent_(accent)
{
    // Written so that NaN draws nothing either.
    if (!(value > 0) || !LayersAhead::isEnabled())
        return;
    // Each glow through a layer of its own, laid as it would have been
    // painted: over a clear layer on p's pixels, then that over p.
    const QRectF bounds = f.square(12);
    // Both layers have to exist before the jobs are added, since each job writes to one of them
    // through the captured this; in a copy, the jobs would still point at the first object.
    glow_.emplace(Layer::over(p, bounds));
    halo_.emplace(Layer::over(p, bounds));
    ahead_.emplace(painterPixelRatio(p));
    ahead_->add([this](QPainter&) { glow_->paint([this](QPainter& q) { paintGlow(q); }); });
    ahead_->add([this](QPainter&) { halo_->paint([this](QPainter& q) { paintHalo(q); }); });
}

void VellmoreValueArcs::paintGlow(QPainter& p) const
{
    // The glows are soft all through: at half resolution they look the same
    // at a quarter of the cost.
    const QRectF bounds = f_.square(12);
    const QPainterPath glow = glowArc(f_, value_);
    const QPen pen = glowPen(f_, accent_);
    const double blur = std::max(0.025 * f_.s, 2.5);
    withReducedResolution(p, 2, [&](QPainter& r) {
        // Blur innermost, shadow outside it: the shadow is cast by the arc once blurred.
        withShadow(r, {withOpacity(accent_, 0.7), 6, {}}, [&](QPainter& q) {
            withBlur(q, blur, [&](QPainter& b) { strokePath(b, glow, pen); }, bounds);
        }, bounds);
    }, bounds);
}

void VellmoreValueArcs::paintHalo(QPainter& p) const
{
    const QRectF bounds = f_.square(12);
    const QPainterPath sharp = sharpArc(f_, value_);
    const QPen pen = sharpPen(f_, accent_);
    withReducedResolution(p, 2, [&](QPainter& r) {
        // Just the sharp arc's glow; the arc itself is stroked at full resolution at the end of
        // draw().
        drawShadowOf(r, {accent_, 3, {}}, [&](QPainter& q) { strokePath(q, sharp, pen); }, bounds);
    }, bounds);
}

void VellmoreValueArcs::draw(QPainter& p)
{
    // The constructor's test again, needed because an empty ahead_ can also mean that painting
    // ahead is switched off.
    if (!(value_ > 0))
        return;
    if (ahead_) {
        // Until this returns, the jobs may still be writing to the layers.
        ahead_->wait();
        glow_->drawInto(p);
        halo_->drawInto(p);
    } else {
        paintGlow(p);
        paintHalo(p);
    }
    strokePath(p, sharpArc(f_, value_), sharpPen(f_, accent_));
}

namespace {

LayerKey vellmoreKnobBodyKey(double rimHighlight, const Shadow& shadow)
{
    // Whatever the body's painter captures must be in the key, or bodies with different rims or
    // shadows would share one layer; the size comes with the frame.
    return LayerKey::of(QStringLiteral("knobs.vellmore.body"), rimHighlight, shadow.color, shadow.radius, shadow.offset);
}

std::function<void(QPainter&, const KnobFrame&)> vellmoreKnobBody(double rimHighlight, const Shadow& shadow)
{
    // Captured by value, because the painter outlives this call, and measured from l alone, the
    // frame of the layer it paints.
    return [rimHighlight, shadow](QPainter& lp, const KnobFrame& l) {
        const double R = 0.35 * l.s;
        const QPainterPath body = circle(l.centre, R);
        const QRectF frame = body.boundingRect();
        withShadow(lp, shadow, [&](QPainter& q) {
            // The square's corner is 1.41 R from the centre, so the darkest grey is reached just
            // beyond the middle and fills the rest.
            q.fillPath(body, radialGradient(frame, {0, 0}, 0, 1.5 * R, evenStops({grey(0.38), grey(0.2), grey(0.12)})));
            if (rimHighlight > 0)
                strokePath(q, body, makePen(linearGradient(frame, {0, 0}, {1, 1},
                                                           evenStops({grey(1, rimHighlight), grey(0, 0.8)})),
                                            1));
        }, frame);
    };
}

} // namespace

void drawVellmoreKnobBody(QPainter& p, const KnobFrame& f, LayerCache& cache, double rimHighlight,
                          const Shadow& shadow)
{
    drawKnobLayer(p, cache, f, vellmoreKnobBodyKey(rimHighlight, shadow), vellmoreKnobBody(rimHighlight, shadow));
}

void paintVellmoreKnobBodyAhead(KnobLayersAhead& ahead, const KnobFrame& f, double rimHighlight, const Shadow& shadow)
{
    // This call and the later draw need equal rimHighlight and shadow; otherwise the keys differ
    // and the body painted here is not the one drawn.
    ahead.add(f, vellmoreKnobBodyKey(rimHighlight, shadow), vellmoreKnobBody(rimHighlight, shadow));
}

QPainterPath brennhaltKnobTick(int i, double L)
{
    const double w = 1.5, h = 0.05 * L;
    const QPointF c(L / 2, L / 2);
    QPainterPath tick;
    // For L = 200 the tick is 10 long and reaches from 79 to 89 above the centre; i = 3 then turns
    // it to 3 o'clock.
    tick.addRect(QRectF(c.x() - w / 2, c.y() - 0.42 * L - h / 2, w, h));
    return turnAbout(c, 30.0 * i).map(tick);
}

void drawBrennhaltTickRing(QPainter& p, double L, bool isSilver, double turnDegrees)
{
    QPainterPath ring;
    for (int i = 0; i < 12; ++i)
        ring.addPath(brennhaltKnobTick(i, L));
    p.fillPath(turnAbout(QPointF(L / 2, L / 2), turnDegrees).map(ring), BrennhaltKnobFinish::of(isSilver).tick);
}

void drawBrennhaltKnobContainer(QPainter& p, const QRectF& rect, bool isSilver, BrennhaltContainerContent content,
                                LayerCache& cache)
{
    BrennhaltThemedContainer container;
    container.isSilver = isSilver;
    container.size = rect.size();
    container.showWaveMask = false;
    container.showCenterCap = false;
    container.showGlassOverlay = true;
    container.useClockBackPanel = true;
    container.content = std::move(content);
    p.save();
    p.translate(rect.topLeft());
    container.paint(p, cache);
    p.restore();
}

} // namespace kestrune
