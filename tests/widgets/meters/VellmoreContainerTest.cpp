/*
 * Paints VellmoreThemedContainer into images and checks its geometry, colours and cache use. The
 * pixel tests build a container from a look, a name, a size and a content callback, paint it
 * through a LayerCache and read points given in the panel's own coordinates, which the helpers
 * shift by the margin. Tests that draw several containers through one cache also check its keys,
 * since a layer stored for one look or name must not come back for another. The geometry and look
 * tests need no painting.
 */
#include "paint/Canvas.h"
#include "paint/Fonts.h"
#include "paint/LayerCache.h"
#include "widgets/meters/vellmore/VellmoreThemedContainer.h"

#include <QImage>
#include <cmath>
#include <gtest/gtest.h>

using namespace kestrune;
using paint::test::litPixels;

namespace {

// The panel drawn kMargin points in from the image's corner, so anything
// drawn past its frame would show.
constexpr int kMargin = 10;

// The margin is added on both sides, so a 100 x 100 panel gives a 120 x 120 image. Fractional
// sizes are rounded up, which keeps a partly covered last row or column in the picture.
QImage draw(const VellmoreThemedContainer& c, paint::LayerCache& cache)
{
    const int w = int(std::ceil(c.size.width())) + 2 * kMargin, h = int(std::ceil(c.size.height())) + 2 * kMargin;
    return paint::test::render(w, h, [&](QPainter& p) {
        p.translate(kMargin, kMargin);
        c.paint(p, cache);
    });
}

// Takes a point of the panel, not of the image: (89.5, 50) reads pixel (99, 60). Flooring picks
// the pixel that contains the point, where rounding could pick its neighbour.
QColor at(const QImage& img, double x, double y)
{
    return img.pixelColor(int(std::floor(x)) + kMargin, int(std::floor(y)) + kMargin);
}

// Asks for a lead over green and blue rather than pure red, because the glass and shades laid over
// the face darken and tint it.
bool isRed(const QColor& c) { return c.red() > 120 && c.red() > c.green() + 80 && c.red() > c.blue() + 80; }

// A face that paints its whole offered area red, and far beyond it.
VellmoreWindowContent redFill(QSizeF* offered = nullptr)
{
    // The pointer is copied into the callback, so the variable behind it must outlive the
    // container's paints. The fill reaches 500 points to every side of the window's corner, so a
    // missing clip would show at once.
    return [offered](QPainter& p, QSizeF window) {
        if (offered)
            *offered = window;
        p.fillRect(QRectF(-500, -500, 1000, 1000), Qt::red);
    };
}

} // namespace

TEST(VellmoreContainer, Geometry)
{
    struct Case {
        QSizeF size;
        double b, sx, sy;
        QRectF window;
        double r;
        QPointF pivot;
        double labelSize;
        QPointF labelCenter;
    };
    // At 100 x 100 the window is 100 - 2 * 8 = 84 wide and 100 - 12 - 26 = 62 high. Its radius
    // 43.68 is 0.52 * 84; at 200 x 100 that rule would give 87.36, and the height's limit 1.35 *
    // 62 = 83.7 holds instead. The pivot is counted from the window's corner, not the panel's: 62
    // / 2 + 0.86 * 43.68 = 68.5648. The name sits in the middle of the band, 13 up from the
    // bottom.
    for (const Case& c : {Case {{100, 100}, 26, 8, 12, {8, 12, 84, 62}, 43.68, {42, 68.5648}, 8.5, {50, 87}},
                          Case {{60, 60}, 26, 8, 10, {8, 10, 44, 24}, 22.88, {22, 31.6768}, 8, {30, 47}},
                          // The window keeps its floor of 20 and reaches into the name's band.
                          Case {{40, 40}, 26, 8, 10, {8, 10, 24, 20}, 12.48, {12, 20.7328}, 8, {20, 27}},
                          Case {{200, 100}, 26, 16, 12, {16, 12, 168, 62}, 83.7, {84, 102.982}, 8.5, {100, 87}}}) {
        const VellmorePanelGeometry g = vellmorePanelGeometry(c.size);
        EXPECT_DOUBLE_EQ(g.bottomBand, c.b) << c.size.width();
        EXPECT_DOUBLE_EQ(g.sideInset, c.sx);
        EXPECT_DOUBLE_EQ(g.topInset, c.sy);
        EXPECT_NEAR(g.window.x(), c.window.x(), 1e-9);
        EXPECT_NEAR(g.window.y(), c.window.y(), 1e-9);
        EXPECT_NEAR(g.window.width(), c.window.width(), 1e-9);
        EXPECT_NEAR(g.window.height(), c.window.height(), 1e-9);
        EXPECT_EQ(g.cornerRadius, 0);
        EXPECT_NEAR(g.backlight.radius, c.r, 1e-9) << c.size.width();
        EXPECT_NEAR(g.backlight.pivot.x(), c.pivot.x(), 1e-9);
        EXPECT_NEAR(g.backlight.pivot.y(), c.pivot.y(), 1e-9);
        EXPECT_NEAR(g.labelSize, c.labelSize, 1e-9);
        EXPECT_EQ(g.labelCenter, c.labelCenter);
    }
}

TEST(VellmoreContainer, LookTest)
{
    // The name must match exactly: capitals, a trailing space or an empty name all mean the look
    // is not black.
    for (auto [theme, black] : {std::pair {"vl_black", true}, {"vlblack", true}, {"VL_BLACK", false},
                                {"vl_black ", false}, {"vl_blue", false}, {"bh_black", false}, {"", false}})
        EXPECT_EQ(isVellmoreBlackTheme(QString::fromLatin1(theme)), black) << theme;
}

TEST(VellmoreContainer, ContentStaysInTheWindow)
{
    paint::ensureFontsLoaded();
    paint::LayerCache cache;
    QSizeF offered;
    const QImage img = draw({false, "CPU", {100, 100}, redFill(&offered)}, cache);
    EXPECT_EQ(offered, QSizeF(84, 62)) << "the content is offered the window, not the panel";

    // Window (8, 12)-(92, 74): red inside, under glass and shades.
    for (QPointF in : {QPointF(50, 43), QPointF(80, 60), QPointF(30, 70)})
        EXPECT_TRUE(isRed(at(img, in.x(), in.y()))) << in.x() << ", " << in.y();
    // These points lie round the window: x 4 and 95 are outside 8 to 92, y 8 is above 12, and y 87
    // and 97 are on the band below 74.
    for (QPointF out : {QPointF(4, 6), QPointF(50, 8), QPointF(95, 43), QPointF(20, 87), QPointF(50, 97)}) {
        const QColor c = at(img, out.x(), out.y());
        EXPECT_FALSE(isRed(c)) << out.x() << ", " << out.y();
        EXPECT_EQ(c.alpha(), 255) << "the plate";
    }
    // Nothing outside the panel, even from a face that paints everywhere.
    EXPECT_EQ(litPixels(img, QRect(0, 0, img.width(), kMargin)), 0);
    EXPECT_EQ(litPixels(img, QRect(0, 0, kMargin, img.height())), 0);
    EXPECT_EQ(at(img, 0.5, 0.5).alpha(), 0) << "the panel's rounded corner";

    // Green lettering round (50, 87), and only there on the band.
    int green = 0;
    // The box is 25 x 11 pixels round the label's centre. A count is used instead of single probes
    // because thin, smoothed strokes need not cover a chosen pixel fully.
    for (int y = 82; y <= 92; ++y)
        for (int x = 38; x <= 62; ++x) {
            const QColor c = at(img, x, y);
            green += c.green() > 180 && c.red() < 100 && c.blue() < 140;
        }
    EXPECT_GT(green, 15);
    EXPECT_LT(at(img, 15, 87).green(), 100);

    // An empty label prints nothing on the band.
    const QImage unnamed = draw({false, "", {100, 100}, redFill()}, cache);
    // This panel shares the cache with the named one. If the name were not part of the frame's
    // key, the stored "CPU" frame would be drawn here.
    EXPECT_LT(at(unnamed, 50, 87).green(), 100);
}

TEST(VellmoreContainer, BacklightAndGlowPerLook)
{
    paint::ensureFontsLoaded();
    paint::LayerCache cache;
    // With empty content nothing covers the window, so the probes see the backlight itself. Both
    // looks go through one cache and so must be stored apart.
    const QImage blue = draw({false, "CPU", {100, 100}, {}}, cache);
    const QImage black = draw({true, "CPU", {100, 100}, {}}, cache);

    // Mid-window: the lit blue backlight, or the unlit aluminium.
    const QColor lit = at(blue, 50, 50), unlit = at(black, 50, 50);
    EXPECT_GT(lit.blue(), 120);
    EXPECT_GT(lit.blue(), lit.red() + 80);
    EXPECT_LT(unlit.blue(), 110);
    EXPECT_LT(std::abs(unlit.blue() - unlit.red()), 50);

    // Over a red face, the black look's glow tints the window's inner edge
    // blue; the blue look has no glow there.
    const QImage redBlue = draw({false, "", {100, 100}, redFill()}, cache);
    const QImage redBlack = draw({true, "", {100, 100}, redFill()}, cache);
    // The window ends at x = 92, so this probe sits 2.5 points inside its right edge, within the
    // glow's reach.
    const QColor edgeBlack = at(redBlack, 89.5, 50), edgeBlue = at(redBlue, 89.5, 50);
    EXPECT_GT(edgeBlack.blue(), edgeBlue.blue() + 40);
    EXPECT_GT(edgeBlack.blue(), edgeBlack.red());
    EXPECT_TRUE(isRed(at(redBlack, 50, 43))) << "the glow reaches only the edge";
    EXPECT_LT(at(redBlack, 4, 43).blue(), 90) << "the plate hides the glow outside the window";
}

TEST(VellmoreContainer, StaticLayersAndBadSizes)
{
    paint::LayerCache cache;
    int drawn = 0;
    VellmoreThemedContainer c {true, "MEMORY", {144, 144}, [&](QPainter&, QSizeF) { ++drawn; }};
    QImage img = paint::test::canvas(144, 144);
    {
        QPainter p(&img);
        c.paint(p, cache);
        // Read after the first paint has filled the cache, so a later rise means a layer was drawn
        // again or a new one was needed.
        const auto misses = cache.stats().misses;
        c.paint(p, cache);
        EXPECT_EQ(cache.stats().misses, misses) << "the backlight and the frame are drawn once";
        EXPECT_EQ(drawn, 2) << "the content is drawn every time";
        c.label = "CPU";
        c.paint(p, cache);
        EXPECT_EQ(cache.stats().misses, misses + 1) << "another name is another frame";
    }
    // Zero, negative, NaN and infinite sizes must leave the image blank and must not call the
    // content, so the count stays at 3 from the good paints above. NaN needs its own case because
    // a test such as width <= 0 is false for it.
    for (QSizeF bad : {QSizeF(0, 100), QSizeF(-5, 100), QSizeF(std::nan(""), 50), QSizeF(100, HUGE_VAL)}) {
        c.size = bad;
        EXPECT_EQ(litPixels(paint::test::render(100, 100, [&](QPainter& q) { c.paint(q, cache); })), 0)
            << bad.width() << " x " << bad.height();
    }
    EXPECT_EQ(drawn, 3);
}

// The front laid from its cached parts (masked only in its corners, the
// plate only where its and the window's edges cross pixels) against every
// layer painted straight, moved by whole pixels (which takes each effect's general way),
// at sizes whose right and bottom edges fall between pixels.
TEST(VellmoreContainer, CachedFrontMatchesThePanelPaintedStraight)
{
    paint::ensureFontsLoaded();
    constexpr int kShift = 2;  // whole pixels at every ratio below
    for (const QSizeF size : {QSizeF(144, 144), QSizeF(143.5, 97.3), QSizeF(61.7, 48.2)})
        for (const double ratio : {1.0, 1.5, 2.0})
            for (const bool black : {true, false}) {
                // The content paints nothing, so the comparison covers just the container's own
                // layers.
                const VellmoreThemedContainer c {black, "CPU", size, [](QPainter&, QSizeF) {}};
                const int w = int(std::ceil(size.width())), h = int(std::ceil(size.height()));
                // Two caches, so neither drawing can pick up layers the other one stored.
                paint::LayerCache cache, direct;
                direct.setPaintsDirectly(true);
                const QImage cached = paint::test::render(w, h, [&](QPainter& p) { c.paint(p, cache); }, ratio);
                // The image is larger by the shift, so the moved panel is not cut off at the right
                // and bottom.
                const QImage straight = paint::test::render(w + kShift, h + kShift, [&](QPainter& p) {
                    p.translate(kShift, kShift);
                    c.paint(p, direct);
                }, ratio);
                // Exact at each ratio: 2 * 1 = 2, 2 * 1.5 = 3 and 2 * 2 = 4 device pixels.
                const int shift = int(kShift * ratio);
                int worst = 0;
                QPoint where;
                for (int y = 0; y < cached.height(); ++y)
                    for (int x = 0; x < cached.width(); ++x) {
                        const QRgb a = cached.pixel(x, y), b = straight.pixel(x + shift, y + shift);
                        // The largest of the four channel differences counts, so an error in one
                        // channel is not averaged away.
                        const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                                std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
                        if (d > worst) {
                            worst = d;
                            where = QPoint(x, y);
                        }
                    }
                EXPECT_LE(worst, 2) << size.width() << " x " << size.height() << " at ratio " << ratio
                                    << (black ? " black" : " blue") << ", worst at " << where.x() << "," << where.y();
            }
}
