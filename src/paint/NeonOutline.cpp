/*
 * Paints a gradient-stroked rounded outline with two blurred glows, and times its blinking.
 * drawNeonOutline works out the rectangle, margin and key, then hands paintOutline to the layer
 * cache, so the blur need not be redone for the same size, style and strength. NeonBlink draws
 * nothing: it derives its state from the clock on each call, with no timer of its own. Its isOn()
 * and nextFrameTime() count from the same start_, so they agree on when a flip falls.
 */
#include "paint/NeonOutline.h"

#include "paint/Animation.h"
#include "paint/Effects.h"
#include "paint/Gradients.h"
#include "paint/LayerCache.h"
#include "paint/ParallelPaint.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"

#include <QPainterPathStroker>
#include <cmath>

namespace kestrune::paint {

QColor neonPink() { return QColor(255, 45, 85); }
QColor neonOrange() { return QColor(255, 140, 0); }
QColor neonViolet() { return QColor(186, 85, 211); }

double neonInnerGlowRadius(double shadowRadius) { return shadowRadius <= 2 ? shadowRadius / 2 : 2.0; }

QRectF neonOutlineRect(const QRectF& itemRect, double padding)
{
    return itemRect.adjusted(padding, padding, -padding, -padding);
}

namespace {

double glowMargin(const NeonOutlineStyle& s)
{
    // The default style gives 6 * 1.5 + 3.9 = 12.9, rounded up to 13, plus 2: 15 points on each
    // side. Negative radii and widths count as 0.
    return std::ceil(std::max(0.0, s.shadowRadius) * 1.5 + std::max(0.0, s.lineWidth)) + 2;
}

QPainterPath bandOf(const QRectF& r, const NeonOutlineStyle& s)
{
    // Turns the stroke into a shape to fill, reaching half of lineWidth to either side of the
    // edge, so both glows and the gradient start from the same outline.
    QPainterPathStroker stroker;
    stroker.setWidth(s.lineWidth);
    stroker.setCapStyle(Qt::FlatCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    return stroker.createStroke(continuousRoundedRect(r, s.cornerRadius));
}

void paintOutline(QPainter& p, const QRectF& r, const NeonOutlineStyle& s, double strength)
{
    // The two glows blur apart, each in a layer over all of p, on two cores
    // when one is free; laid in order they are what drawing them straight
    // onto p gives (a glow cast over nothing is copied as it is). Each has
    // a band of its own: a path's cached bounds are not safe to share
    // between threads.
    Layer pink = Layer::over(p, QRectF(), 0), white = Layer::over(p, QRectF(), 0);
    runInParallel({
        [&] {
            pink.paint([&](QPainter& q) {
                drawGlow(q, bandOf(r, s), withOpacity(neonPink(), 0.9 * strength), s.shadowRadius);
            });
        },
        [&] {
            white.paint([&](QPainter& q) {
                drawGlow(q, bandOf(r, s), withOpacity(Qt::white, 0.5 * strength), neonInnerGlowRadius(s.shadowRadius));
            });
        },
    });
    // Both jobs have ended once runInParallel returns. The band is filled last, so the glows don't
    // tint the stroke.
    pink.drawInto(p);
    white.drawInto(p);
    const QPainterPath band = bandOf(r, s);
    p.fillPath(band, linearGradient(r, {0, 0}, {1, 1},
                                    {{0.0, withOpacity(neonPink(), strength)},
                                     {0.5, withOpacity(neonOrange(), strength)},
                                     {1.0, withOpacity(neonViolet(), strength)}}));
}

} // namespace

QRectF neonOutlineBounds(const QRectF& itemRect, const NeonOutlineStyle& style)
{
    const double m = glowMargin(style);
    return neonOutlineRect(itemRect, style.padding).adjusted(-m, -m, m, m);
}

void drawNeonOutline(QPainter& p, const QRectF& itemRect, const NeonOutlineStyle& style, double strength,
                     LayerCache& cache)
{
    if (!(strength > 0) || !(style.lineWidth > 0))
        return;
    const QRectF r = neonOutlineRect(itemRect, style.padding);
    if (r.width() <= 0 || r.height() <= 0)
        return;
    const double m = glowMargin(style);
    // Whatever paintOutline reads must be in the key, or a changed style would show an old
    // picture. Padding only moves and resizes r, so the size covers it.
    const LayerKey key = LayerKey::of(QStringLiteral("neon.outline"), r.size(), style.cornerRadius, style.lineWidth,
                                      style.shadowRadius, strength);
    drawCachedLayer(p, key, r.adjusted(-m, -m, m, m), [&](QPainter& lp) {
        // The layer's origin is the corner of the widened rectangle, so the outline starts m in
        // from it.
        paintOutline(lp, QRectF(QPointF(m, m), r.size()), style, strength);
    }, cache);
}

// start_ is read through clock_, so clock_ must stay declared before it.
NeonBlink::NeonBlink(MonotonicClock clock)
    : clock_(clock ? std::move(clock) : systemMonotonicClock())
    , start_(clock_())
{
}

void NeonBlink::setActive(bool active)
{
    // A repeated call must not move start_, or the current phase would be stretched.
    if (active == active_)
        return;
    // isOn() has to run while active_ is still true, to freeze the phase showing now. Only the
    // phase is kept, not the time spent in it: switched off dimmed at 0.9 s, it comes back dimmed
    // for a full 0.7 s.
    if (!active)
        onAtStart_ = isOn();
    else
        start_ = clock_();
    active_ = active;
}

void NeonBlink::restart()
{
    onAtStart_ = true;
    start_ = clock_();
}

void NeonBlink::restartOnChange(const QString& identity)
{
    if (identity == identity_)
        return;
    identity_ = identity;
    restart();
}

bool NeonBlink::isOn() const
{
    if (!active_)
        return onAtStart_;
    // A hair of slack so a frame at the flip's own time sees the flip.
    const double flips = std::floor((clock_() - start_) / kNeonBlinkInterval + 1e-9);
    // At 1.5 s, 1.5 / 0.7 gives 2 whole flips, which is even, so the starting state shows again;
    // at 0.9 s it is one flip, the opposite state.
    const bool odd = std::fmod(std::max(0.0, flips), 2.0) == 1.0;
    return onAtStart_ != odd;
}

double NeonBlink::nextFrameTime() const
{
    if (!active_)
        return kNoFrame;
    return nextTickAfter(clock_(), kNeonBlinkInterval, start_);
}

} // namespace kestrune::paint
