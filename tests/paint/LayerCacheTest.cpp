/*
 * Checks how layer keys compare, how the cache stores and drops painted images, and how the
 * drawing helpers place them. A painter callback that counts its runs tells reuse from repainting:
 * the count stays still on a hit and rises when the content is painted. The sharpness tests draw
 * the same content through a cache and directly, then require identical images, under moves and
 * scales that put it off the pixel grid.
 */
#include "paint/LayerCache.h"

#include <QPainter>
#include <functional>
#include <vector>
#include <gtest/gtest.h>

using namespace kestrune::paint;

namespace {
// The returned painter keeps the pointer, so the counter must outlive it. The fill is in points
// from the layer's own origin, which lets the same painter serve any pixel ratio.
LayerPainter fillWith(QColor c, int* calls)
{
    return [c, calls](QPainter& p) {
        ++*calls;
        p.fillRect(QRectF(0, 0, 10, 10), c);
    };
}
} // namespace

TEST(LayerKey, EqualOnlyWhenEveryValueIs)
{
    const LayerKey a = LayerKey::of("ring", 120.0, QColor(255, 0, 0), QString("CPU"), true);
    EXPECT_EQ(a, LayerKey::of("ring", 120.0, QColor(255, 0, 0), QString("CPU"), true));
    // Equal keys must hash alike, or a hashed lookup could miss a stored layer.
    EXPECT_EQ(a.hash(), LayerKey::of("ring", 120.0, QColor(255, 0, 0), QString("CPU"), true).hash());
    // Each entry differs from the base key in a single argument, so a value left out of the
    // comparison would show up here.
    const LayerKey differing[] = {
        LayerKey::of("ring", 120.5, QColor(255, 0, 0), QString("CPU"), true),
        LayerKey::of("ring", 120.0, QColor(255, 0, 1), QString("CPU"), true),
        LayerKey::of("ring", 120.0, QColor(255, 0, 0), QString("GPU"), true),
        LayerKey::of("ring", 120.0, QColor(255, 0, 0), QString("CPU"), false),
        LayerKey::of("dial", 120.0, QColor(255, 0, 0), QString("CPU"), true),
        LayerKey::of("ring", 120, QColor(255, 0, 0), QString("CPU"), true),  // an int is not a double
    };
    for (const LayerKey& k : differing)
        EXPECT_FALSE(k == a);
    // Strings carry their length: ("ab", "c") is not ("a", "bc").
    EXPECT_FALSE(LayerKey::of("x", QString("ab"), QString("c")) == LayerKey::of("x", QString("a"), QString("bc")));
    // The two zeros have different bit patterns but compare equal as numbers, so a key must not
    // tell them apart.
    EXPECT_EQ(LayerKey::of("x", 0.0), LayerKey::of("x", -0.0));
    EXPECT_EQ(LayerKey::of("x", std::optional<double>()), LayerKey::of("x", std::optional<double>()));
    // The shorter vector is a prefix of the longer one, so its length has to take part in the
    // comparison.
    EXPECT_FALSE(LayerKey::of("x", std::vector<double> {1, 2}) == LayerKey::of("x", std::vector<double> {1, 2, 0}));
    // A key within a key carries its length too.
    EXPECT_EQ(LayerKey::of("x", LayerKey::of("part", 1.0)), LayerKey::of("x", LayerKey::of("part", 1.0)));
    // Both sides hold the same values in the same order. Only the nesting differs: 2.0 follows the
    // inner key on the left and belongs to it on the right.
    EXPECT_FALSE(LayerKey::of("x", LayerKey::of("a", 1.0), 2.0) == LayerKey::of("x", LayerKey::of("a", 1.0, 2.0)));
}

TEST(LayerCache, SameImageForEqualInputsAndAMissForAnotherRatio)
{
    LayerCache cache;
    int calls = 0;
    const LayerKey key = LayerKey::of("scale", 1);
    const QImage first = cache.layer(key, {10, 10}, 1.0, fillWith(Qt::red, &calls));
    const QImage again = cache.layer(key, {10, 10}, 1.0, fillWith(Qt::red, &calls));
    EXPECT_EQ(calls, 1);
    // Comparing pixels would not reveal a repaint of the same colour. Copies of a QImage share a
    // cacheKey as long as neither is modified.
    EXPECT_EQ(first.cacheKey(), again.cacheKey()) << "the very same image";
    EXPECT_EQ(first.size(), QSize(10, 10));
    EXPECT_EQ(first.pixelColor(5, 5), QColor(Qt::red));

    const QImage retina = cache.layer(key, {10, 10}, 2.0, fillWith(Qt::red, &calls));
    EXPECT_EQ(calls, 2) << "another device pixel ratio is another layer";
    // The size is given in points, so 10 points at ratio 2 make 20 pixels. The painter still fills
    // 10 by 10 points, which reaches pixel 19.
    EXPECT_EQ(retina.size(), QSize(20, 20));
    EXPECT_EQ(retina.devicePixelRatio(), 2.0);
    EXPECT_EQ(retina.pixelColor(19, 19), QColor(Qt::red)) << "painted in points";
    cache.layer(key, {11, 10}, 1.0, fillWith(Qt::red, &calls));
    EXPECT_EQ(calls, 3) << "and another size";
    // Of the four layer calls, only the second found its image. The first, the one at ratio 2 and
    // the one 11 points wide each had to paint.
    EXPECT_EQ(cache.stats().hits, 1);
    EXPECT_EQ(cache.stats().misses, 3);
    EXPECT_TRUE(cache.find(key, {10, 10}, 2.0).has_value());
    EXPECT_FALSE(cache.find(key, {10, 10}, 3.0).has_value());
}

TEST(LayerCache, EvictsTheLeastRecentlyUsedPastItsBound)
{
    // Four bytes a pixel gives 400 bytes a layer, so the limit below is 1200 and three layers fill
    // it exactly.
    const qint64 one = 10 * 10 * 4;  // a 10 x 10 layer at ratio 1
    LayerCache cache(3 * one);
    int calls = 0;
    auto get = [&](int n) { return cache.layer(LayerKey::of("n", n), {10, 10}, 1.0, fillWith(Qt::blue, &calls)); };
    get(1);
    get(2);
    get(3);
    // Reaching the limit exactly is allowed; only going past it evicts.
    EXPECT_EQ(cache.bytes(), 3 * one);
    get(1);  // 1 is now the most recent, 2 the least
    get(4);
    EXPECT_EQ(cache.count(), 3);
    EXPECT_LE(cache.bytes(), cache.byteLimit());
    // The second get(1) counted as a use, which left 2 as the oldest when 4 needed room. Without
    // that, 1 would have gone.
    EXPECT_FALSE(cache.find(LayerKey::of("n", 2), {10, 10}, 1.0).has_value());
    EXPECT_TRUE(cache.find(LayerKey::of("n", 1), {10, 10}, 1.0).has_value());
    EXPECT_EQ(cache.stats().evictions, 1);

    // Too big to keep at all: painted, handed out, not stored.
    const QImage big = cache.layer(LayerKey::of("big"), {100, 100}, 1.0, fillWith(Qt::blue, &calls));
    EXPECT_FALSE(big.isNull());
    EXPECT_EQ(cache.count(), 3);
    // Lowering the limit takes effect at once, without waiting for the next layer: 400 bytes leave
    // room for one.
    cache.setByteLimit(one);
    EXPECT_EQ(cache.count(), 1);
    EXPECT_TRUE(cache.find(LayerKey::of("big"), {100, 100}, 1.0) == std::nullopt);
}

TEST(LayerCache, DrawsAtThePaintersRatio)
{
    LayerCache cache;
    int calls = 0;
    QImage target(40, 40, QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(2.0);
    target.fill(Qt::transparent);
    {
        QPainter p(&target);
        // No ratio is passed here; it comes from the painter's target, as the lookup at 2.0 below
        // confirms.
        drawCachedLayer(p, LayerKey::of("dot"), QRectF(5, 5, 10, 10), fillWith(Qt::green, &calls), cache);
    }
    EXPECT_TRUE(cache.find(LayerKey::of("dot"), {10, 10}, 2.0).has_value());
    // The rectangle spans 5 to 15 points, which is pixels 10 to 29. Pixels 12 and 29 lie inside
    // it, 8 and 31 outside.
    EXPECT_EQ(target.pixelColor(12, 12), QColor(Qt::green)) << "5 points in is 10 pixels in";
    EXPECT_EQ(qAlpha(target.pixel(8, 8)), 0);
    EXPECT_EQ(target.pixelColor(29, 29), QColor(Qt::green));
    EXPECT_EQ(qAlpha(target.pixel(31, 31)), 0);
}

TEST(LayerCache, AlignedLayersMatchDirectPaintingUnderAScale)
{
    int calls = 0;
    // The fractional ellipse has soft edges all round, so even a small shift or resampling would
    // change some pixels.
    const LayerPainter disc = [&calls](QPainter& p) {
        ++calls;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 200, 255));
        p.drawEllipse(QRectF(3.3, 2.7, 20, 14));
    };
    // With a cache the disc goes through the aligned layer; with null it is painted directly at
    // the same place as the reference. Every call starts from a clear image.
    auto draw = [&](LayerCache* cache, const std::function<void(QPainter&)>& place) {
        QImage img(64, 64, QImage::Format_ARGB32_Premultiplied);
        img.setDevicePixelRatio(2.0);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        place(p);
        const QRectF rect(1.25, 2.5, 26, 20);
        if (cache) {
            drawAlignedCachedLayer(p, LayerKey::of("disc"), rect, disc, *cache);
        } else {
            // Layer painters draw from their own origin, so direct painting has to move to the
            // rectangle's corner first.
            p.translate(rect.topLeft());
            disc(p);
        }
        return img;
    };
    // This puts the rectangle's left edge at (3.3 + 0.95 * 1.25) * 2 = 8.975 pixels, well off the
    // grid.
    const auto preview = [](QPainter& p) {
        p.translate(3.3, 1.7);
        p.scale(0.95, 0.95);
    };
    LayerCache cache;
    const QImage cached = draw(&cache, preview);
    EXPECT_EQ(draw(&cache, preview), cached);
    // This must be checked before the direct drawing below, which runs the same painter and raises
    // the count. Later checks compare against a saved count for that reason.
    EXPECT_EQ(calls, 1) << "painted once, then kept";
    EXPECT_EQ(cached, draw(nullptr, preview)) << "laid on the same device pixels as drawn directly";

    // The left edge now falls at (3.55 + 1.25) * 2 = 9.6 pixels, so both the scale and the
    // fraction differ from the kept layer.
    draw(&cache, [](QPainter& p) { p.translate(3.55, 1.7); });
    EXPECT_EQ(cache.count(), 2) << "another scale and pixel fraction";

    // The same spot through moves that round differently (a layer painted
    // ahead on another painter, looked up from inside a mask's layer).
    const int kept = calls;
    draw(&cache, [](QPainter& p) { p.translate(0.1, 0.7); p.translate(0.35000000000000003, 0.0); });
    // Both routes put the left edge at (0.45 + 1.25) * 2 = 3.4 pixels. A key built from the raw
    // sums could differ in the last bits and paint a second layer.
    draw(&cache, [](QPainter& p) { p.translate(0.45, 0.7); });
    EXPECT_EQ(calls, kept + 1) << "0.1 + 0.35 and 0.45 are one fraction of a pixel";
    EXPECT_EQ(cache.count(), 3);

    // A turn cannot be laid on pixels: painted directly, nothing kept.
    const int before = calls;
    draw(&cache, [](QPainter& p) { p.rotate(10); });
    draw(&cache, [](QPainter& p) { p.rotate(10); });
    EXPECT_EQ(calls, before + 2);
    EXPECT_EQ(cache.count(), 3);
    // With a limit of zero bytes the disc can be drawn but its layer cannot be kept.
    LayerCache none(0);
    draw(&none, preview);
    EXPECT_EQ(none.count(), 0);
}

// The plain cached layer shown scaled or off the pixel grid matches painting
// directly (where a layer made at the ratio and resampled would go soft),
// stays the one kept layer on the grid, and an uncached cache keeps nothing.
TEST(LayerCache, PlainLayersStaySharpScaledAndOffTheGrid)
{
    const LayerPainter hairlines = [](QPainter& p) {
        p.fillRect(QRectF(2, 2, 0.5, 16), Qt::white);
        p.fillRect(QRectF(2, 9, 20, 0.5), Qt::white);
    };
    const QRectF rect(1.25, 2.5, 24, 20);
    // The image grows with the ratio, 48 pixels at 1.5, so it covers 32 points each time and the
    // same places fit at every ratio.
    auto draw = [&](LayerCache* cache, double ratio, const std::function<void(QPainter&)>& place) {
        QImage img(int(32 * ratio), int(32 * ratio), QImage::Format_ARGB32_Premultiplied);
        img.setDevicePixelRatio(ratio);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        place(p);
        if (cache) {
            drawCachedLayer(p, LayerKey::of("hairlines"), rect, hairlines, *cache);
        } else {
            p.translate(rect.topLeft());
            hairlines(p);
        }
        return img;
    };
    // The first place moves nothing: the rectangle's own left edge at 1.25 points is already off
    // the grid at all three ratios, for example 2.5 pixels at ratio 2.
    const std::vector<std::pair<const char*, std::function<void(QPainter&)>>> places = {
        {"a fraction of a pixel", [](QPainter&) {}},
        {"a preview's scale", [](QPainter& p) { p.translate(3.3, 1.7); p.scale(0.95, 0.95); }},
        {"a knob's scale", [](QPainter& p) { p.scale(1.3, 1.3); }},
    };
    for (const double ratio : {1.0, 1.5, 2.0})
        for (const auto& [name, place] : places) {
            // A new cache for each combination makes every comparison paint its own layer instead
            // of reusing one from an earlier place.
            LayerCache cache;
            EXPECT_EQ(draw(&cache, ratio, place), draw(nullptr, ratio, place)) << name << " at " << ratio;
        }
    LayerCache cache;
    int calls = 0;
    QImage img(40, 40, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(2.0);
    QPainter p(&img);
    drawCachedLayer(p, LayerKey::of("dot"), QRectF(5, 5, 10, 10), fillWith(Qt::green, &calls), cache);
    drawCachedLayer(p, LayerKey::of("dot"), QRectF(7.5, 5, 10, 10), fillWith(Qt::green, &calls), cache);
    // The left edges fall on pixels 10 and 15, both whole, so one layer serves both positions.
    EXPECT_EQ(calls, 1) << "on the grid at ratio 2, whatever the half point";
    EXPECT_TRUE(cache.find(LayerKey::of("dot"), {10, 10}, 2.0).has_value());

    LayerCache uncached;
    uncached.setPaintsDirectly(true);
    drawCachedLayer(p, LayerKey::of("dot"), QRectF(5, 5, 10, 10), fillWith(Qt::green, &calls), uncached);
    drawAlignedCachedLayer(p, LayerKey::of("dot"), QRectF(5, 5, 10, 10), fillWith(Qt::green, &calls), uncached);
    // Both helpers ran the painter although the key was the same, taking the count from 1 to 3.
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(uncached.count(), 0);
}
