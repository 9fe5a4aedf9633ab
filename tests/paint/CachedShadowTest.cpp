/*
 * Compares two cheaper ways of drawing blurred shapes with the direct way: shadows kept in a
 * cache, and blurs painted at reduced resolution. Each picture is rendered twice and the largest
 * pixel difference has to stay within a tolerance. The cache's miss counter shows how often a blur
 * was really computed, which the pictures alone cannot tell. One cache is shared by the whole
 * shadow test, so the order of the draws matters to the counts.
 */
#include "Canvas.h"

#include "paint/CachedShadow.h"
#include "paint/Effects.h"
#include "paint/LayerCache.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace kestrune::paint;
using namespace kestrune::paint::test;

namespace {

// A slender hand, 4 wide at its base and 1 at its tip. The middle of the base, at (50, 80), is the
// point it is turned about.
QPainterPath blade()
{
    QPainterPath p;
    p.moveTo(48, 80);
    p.lineTo(49.5, 20);
    p.lineTo(50.5, 20);
    p.lineTo(52, 80);
    p.closeSubpath();
    return p;
}

} // namespace

TEST(CachedShadow, TurnsWithItsShapeAndBlursOnce)
{
    LayerCache cache;
    const Shadow glow {QColor(255, 80, 0, 170), 2, {}};
    for (double turn : {0.0, 33.0, 90.0}) {
        auto draw = [&](bool cached) {
            return render(100, 100, [&](QPainter& p) {
                p.setTransform(turnAbout({50, 80}, turn));
                if (cached)
                    drawCachedShadowOf(p, blade(), glow, cache);
                else
                    drawShadowOf(p, glow, [](QPainter& q) { q.fillPath(blade(), Qt::black); }, blade().boundingRect());
            }, 2.0);
        };
        // Unturned, the cached shadow must match almost exactly. At other angles the one stored
        // blur is turned with the shape, and resampling such a thin blade shifts its edges, so
        // more is allowed.
        EXPECT_LE(maxDifference(draw(true), draw(false)), turn == 0 ? 2 : 24) << turn << " degrees";
    }
    EXPECT_EQ(cache.stats().misses, 1) << "one blur, whatever the turn";

    // A shadow with an offset falls down the screen however the shape turns,
    // and is kept per turn: a clock hand that stands blurs once.
    const Shadow drop {QColor(0, 0, 0, 200), 1.5, {3, 6}};
    for (double turn : {90.0, 213.0}) {
        auto draw = [&](bool cached) {
            return render(100, 100, [&](QPainter& p) {
                p.setTransform(turnAbout({50, 80}, turn));
                if (cached)
                    drawCachedShadowOf(p, blade(), drop, cache);
                else
                    drawShadowOf(p, drop, [](QPainter& q) { q.fillPath(blade(), Qt::black); }, blade().boundingRect());
            }, 2.0);
        };
        // The count is taken for this angle before drawing. The first cached draw adds one miss
        // and the repeat below must add none.
        const auto misses = cache.stats().misses;
        EXPECT_LE(maxDifference(draw(true), draw(false)), 24) << turn << " degrees";
        draw(true);
        EXPECT_EQ(cache.stats().misses, misses + 1) << turn << ": blurred once";
    }
    // Turned by 90 degrees, the blade lies along y = 80 and points right from x = 50. Its shadow
    // has to appear at y = 90. An offset that turned with the shape would become (-10, 0) and
    // leave the shadow at y = 80.
    const QImage down = render(100, 100, [&](QPainter& p) {
        p.setTransform(turnAbout({50, 80}, 90));
        drawCachedShadowOf(p, blade(), {Qt::black, 0, {0, 10}}, cache);
    });
    EXPECT_GT(alphaAt(down, 70, 90), 200) << "the turned blade's shadow, 10 points lower";
    // Nothing is drawn here because the function paints the shadow alone and leaves the shape to
    // the caller.
    EXPECT_EQ(alphaAt(down, 70, 80), 0);
    // A sheared painter casts it afresh.
    const auto misses = cache.stats().misses;
    render(100, 100, [&](QPainter& p) {
        p.setTransform(QTransform().shear(0.3, 0));
        drawCachedShadowOf(p, blade(), drop, cache);
    });
    // An unchanged count shows that the sheared shadow went past the cache, so it neither uses nor
    // adds an entry.
    EXPECT_EQ(cache.stats().misses, misses);
}

TEST(ReducedResolution, WideBlursLookTheSame)
{
    // The bounds are the rectangle grown by 6 on each side, half of the 12 wide stroke. The blur
    // spreads further than that.
    auto halo = [](QPainter& p) {
        withBlur(p, 16, [](QPainter& q) { strokePath(q, continuousRoundedRect(QRectF(30, 30, 60, 40), 3),
                                                     makePen(QColor(0, 70, 255, 220), 12)); },
                 QRectF(24, 24, 72, 52));
    };
    const QImage full = render(120, 100, halo);
    // The same drawing code runs unchanged at half resolution, so it must not depend on the
    // painter's scale.
    const QImage half = render(120, 100, [&](QPainter& p) { withReducedResolution(p, 2, halo, QRectF(0, 0, 120, 100)); });
    EXPECT_LE(maxDifference(full, half), 12);
    // The centre is 14 from the inner edge of the stroke, so any colour there comes from the blur.
    EXPECT_GT(alphaAt(half, 60, 50), 0) << "the halo reaches the middle";

    // This pixel is the very corner of the square. A detour through a scaled layer could soften
    // it, so pure white shows that none was made.
    const QImage direct = render(40, 40, [](QPainter& p) {
        withReducedResolution(p, 1, [](QPainter& q) { q.fillRect(QRectF(10, 10, 20, 20), Qt::white); }, QRectF(0, 0, 40, 40));
    });
    EXPECT_EQ(direct.pixelColor(10, 10), QColor(Qt::white)) << "a factor of 1 draws directly";
}
