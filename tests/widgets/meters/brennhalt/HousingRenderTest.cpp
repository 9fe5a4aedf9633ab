// The housing parts drawn into images, probed where their geometry puts
// something (or nothing).
#include "paint/Canvas.h"

#include "paint/Effects.h"
#include "paint/Shapes.h"
#include "widgets/FaceGallery.h"
#include "widgets/meters/brennhalt/BrennhaltBacklights.h"
#include "widgets/meters/brennhalt/BrennhaltBezelAssemblyView.h"
#include "widgets/meters/brennhalt/BrennhaltBezelFlutedNotchesView.h"
#include "widgets/meters/brennhalt/BrennhaltBezelLatheGroovesView.h"
#include "widgets/meters/brennhalt/BrennhaltCenterCapView.h"
#include "widgets/meters/brennhalt/BrennhaltGlassOverlay.h"
#include "widgets/meters/brennhalt/BrennhaltHousingParts.h"
#include "widgets/meters/brennhalt/BrennhaltSkeletonGearView.h"
#include "widgets/meters/brennhalt/CopperSideMirrorCheekView.h"
#include "widgets/meters/brennhalt/PolishedCopperHalfBallCap.h"

#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

using namespace kestrune;
using kestrune::paint::test::litBounds;
using kestrune::paint::test::litPixels;

namespace {

using Draw = std::function<void(QPainter&)>;

// What draw paints with its frame's origin at (offset, offset) of a side x side canvas.
QImage draw(double side, double dpr, double offset, const Draw& fn)
{
    return paint::test::render(int(side), int(side), [&](QPainter& p) {
        p.translate(offset, offset);
        fn(p);
    }, dpr);
}

// The pixel under a point in canvas points.
QColor at(const QImage& img, QPointF pt)
{
    const double dpr = img.devicePixelRatio();
    return img.pixelColor(int(std::floor(pt.x() * dpr)), int(std::floor(pt.y() * dpr)));
}
QPointF polar(QPointF c, double r, double degrees)
{
    const double a = degrees * std::numbers::pi / 180;
    return {c.x() + r * std::cos(a), c.y() + r * std::sin(a)};
}
double luma(QColor c) { return 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF(); }
bool near(QColor a, QColor b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}
int maxDifference(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

} // namespace

TEST(BrennhaltBezelPixels, RingSheenAndNotchesByLook)
{
    // D 100, T 8.8 at (10, 10): the ring spans radii 41.2 to 50 about (60, 60).
    const QPointF c(60, 60);
    auto bezel = [](bool silver, double t) {
        return draw(120, 2, 10, [&](QPainter& p) { BrennhaltBezelAssemblyView {100, silver, t}.paint(p); });
    };
    const QImage silver = bezel(true, 8.8), black = bezel(false, 8.8);
    for (const QImage* img : {&silver, &black}) {
        EXPECT_EQ(at(*img, polar(c, 45, 22.5)).alpha(), 255) << "the ring between two bolts";
        EXPECT_EQ(at(*img, polar(c, 40, 22.5)).alpha(), 0) << "nothing of the ring inside the dial";
        EXPECT_EQ(at(*img, polar(c, 40, 200)).alpha(), 0);
    }
    // At 0.22 of the diagonal, between two grooves: the silver ring's grey
    // 0.9 plus its sheen clips to white; the black ring keeps its gradient.
    const QPointF sheen = polar(c, 44.9, 197.9);
    EXPECT_GE(at(silver, sheen).red(), 250);
    EXPECT_TRUE(near(at(black, sheen), QColor::fromRgbF(0.2115f, 0.224f, 0.256f), 4))
        << "no sheen in black: " << at(black, sheen).name().toStdString();
    // Notch 0 straddles the outer edge at 3 o'clock, past the edge line.
    EXPECT_GT(at(silver, {111, 60}).alpha(), 100);
    EXPECT_EQ(at(black, {111, 60}).alpha(), 0) << "notches only in the silver look";

    // No ring at all at T 0: the edge lines on the circle and the bolts on it remain.
    const QImage bare = bezel(false, 0);
    EXPECT_GT(at(bare, polar(c, 49.8, 22.5)).alpha(), 0) << "outer edge line";
    EXPECT_EQ(at(bare, polar(c, 46, 22.5)).alpha(), 0) << "no ring";
    EXPECT_EQ(at(bare, polar(c, 51, 22.5)).alpha(), 0);
    EXPECT_GT(at(bare, {60, 10}).alpha(), 200) << "bolt 6 on the circle";
}

TEST(BrennhaltBezelPixels, NotchesAndBoltsWhereTheAnglesPutThem)
{
    // D 200 at (10, 10): centre (110, 110).
    const QPointF c(110, 110);
    const QImage notches = draw(220, 2, 10, [](QPainter& p) { BrennhaltBezelFlutedNotchesView {200, 17.6}.paint(p); });
    EXPECT_GT(at(notches, {207, 110}).alpha(), 200) << "notch 0 at (197, 100)";
    EXPECT_EQ(at(notches, polar(c, 97, 10)).alpha(), 0) << "none 10 degrees on";
    EXPECT_EQ(at(notches, {110, 13}).alpha(), 0) << "none at 12 o'clock";
    EXPECT_EQ(at(notches, {110, 207}).alpha(), 0) << "none at 6 o'clock";
    EXPECT_GT(at(notches, polar(c, 100, 80)).alpha(), 200) << "notch 4 at 80 degrees";
    // The gradient turns with the notch: dark at its inner, anticlockwise corner, bright at the outer one.
    EXPECT_LT(luma(at(notches, {206.6, 106.4})), 0.25);
    EXPECT_GT(luma(at(notches, {213.4, 113.4})), 0.85);
    EXPECT_LT(luma(at(notches, {13.4, 113.6})), 0.25) << "notch 9, turned half a turn";
    EXPECT_GT(luma(at(notches, {6.6, 106.6})), 0.85);

    for (bool silver : {true, false}) {
        const QImage bezel = draw(220, 2, 10, [&](QPainter& p) { BrennhaltBezelAssemblyView {200, silver, 17.6}.paint(p); });
        // Bolt 6 at 91.2 above the centre: its dome's bright middle, steel or copper.
        const QColor dome = at(bezel, {110, 110 - 91.2});
        EXPECT_GT(dome.red(), 150) << dome.name().toStdString();
        if (silver)
            EXPECT_LE(dome.red() - dome.blue(), 4) << dome.name().toStdString();
        else
            EXPECT_GT(dome.red() - dome.blue(), 80) << dome.name().toStdString();
        // Between bolts 6 and 7 the ring shows no head.
        EXPECT_FALSE(near(at(bezel, polar(c, 91.2, 292.5)), dome, 30));
    }
}

TEST(BrennhaltBacklightPixels, CornersRingsAndVignette)
{
    // Unclipped: the emerald face's corners are black, the acid-lime gradient runs into them.
    const QImage emerald = draw(100, 1, 0, [](QPainter& p) { BrennhaltEmeraldBacklightView {100}.paint(p); });
    const QImage lime = draw(100, 1, 0, [](QPainter& p) { BrennhaltWarmAcidLimeBacklightView {100}.paint(p); });
    EXPECT_EQ(at(emerald, {1, 1}), QColor(Qt::black));
    EXPECT_EQ(at(emerald, {98, 98}), QColor(Qt::black));
    EXPECT_TRUE(near(at(lime, {50, 0.5}).alpha() ? at(lime, {1, 0.5}) : QColor(), QColor::fromRgbF(0.88f, 0.96f, 0.48f), 4));
    EXPECT_TRUE(near(at(lime, {1, 99.5}), QColor::fromRgbF(0.12f, 0.76f, 0.01f), 4));
    EXPECT_GT(at(emerald, {50, 50}).green(), 220) << "bright in the middle";
    EXPECT_TRUE(near(at(lime, {50, 38}), QColor::fromRgbF(0.79f, 0.98f, 0.45f), 20)) << "highlight 38 % down";

    // Along the middle row the acid-lime face is one colour where its rings
    // cross it, so the darkening a ring leaves, summed, measures its width:
    // 0.6 points for the inner ring, and 0.4 for the outer ring's half
    // inside the vignette, at every diameter.
    for (double d : {100.0, 300.0}) {
        constexpr double dpr = 5;
        QImage row = paint::test::canvas(int(d), 2, dpr);
        {
            QPainter p(&row);
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(0, 1 - d / 2);
            BrennhaltWarmAcidLimeBacklightView {d}.paint(p);
        }
        auto green = [&](long px) { return row.pixelColor(int(px), int(dpr)).green(); };
        auto width = [&](double from, double to, double opacity) {
            const long first = std::lround(from * dpr), end = std::lround(to * dpr);
            const double base = green(first - 2), full = opacity * (base - 0.24 * 255);
            double covered = 0;
            for (long px = first; px < end; ++px)
                covered += (base - green(px)) / full;
            return covered / dpr;
        };
        const double inner = d / 2 + 0.33 * d, outer = d / 2 + 0.42 * d;
        EXPECT_NEAR(width(inner - 1.5, inner + 1.5, 0.18), 0.6, 0.07) << "at d " << d;
        EXPECT_NEAR(width(outer - 1.5, outer, 0.25), 0.4, 0.07) << "at d " << d;
    }

    // The vignette: clear within 0.84 of the radius, darkening to the rim.
    for (bool silver : {true, false}) {
        const QImage v = draw(100, 2, 0, [&](QPainter& p) { BrennhaltDialDropShadowView {100, silver}.paint(p); });
        const QPainterPath inside = paint::circle({50, 50}, 0.83 * 50);
        int lit = 0;
        for (int y = 0; y < v.height(); ++y)
            for (int x = 0; x < v.width(); ++x)
                lit += inside.contains(QPointF((x + 0.5) / 2, (y + 0.5) / 2)) && qAlpha(v.pixel(x, y)) > 0;
        EXPECT_EQ(lit, 0) << "the face's centre untouched";
        const int mid = at(v, {50, 50 - 0.9 * 50}).alpha(), rim = at(v, {50, 50 - 0.99 * 50}).alpha();
        EXPECT_NEAR(mid, 255 * (silver ? 0.4 + 0.45 / 6 : 0.45 + 0.45 / 6), 6);
        EXPECT_GT(rim, mid);
    }
}

TEST(BrennhaltBaseOcclusionPixels, ShadowsFallStraightDownAndChain)
{
    // D 100 at (40, 40) of a 180 canvas.
    for (bool silver : {true, false}) {
        const BrennhaltBaseOcclusionView base {100, silver};
        const QImage img = draw(180, 1, 40, [&](QPainter& p) { base.paint(p); });
        const int below = at(img, {90, 148}).alpha(), above = at(img, {90, 32}).alpha();
        EXPECT_GT(below, above + 10) << "darker below the disc than above: " << below << " " << above;
        EXPECT_NEAR(at(img, {31.5, 100}).alpha(), at(img, {148.5, 100}).alpha(), 1) << "no sideways offset";

        // The second shadow is cast by the disc and the first shadow together: it reaches further down.
        const std::vector<paint::Shadow> s = base.shadows();
        const QImage apart = draw(180, 1, 40, [&](QPainter& p) {
            auto disc = [&](QPainter& q) { q.fillPath(paint::circle({50, 50}, 50), Qt::black); };
            paint::drawShadowOf(p, s[1], disc, QRectF(0, 0, 100, 100));
            paint::drawShadowOf(p, s[0], disc, QRectF(0, 0, 100, 100));
        });
        EXPECT_GT(at(img, {90, 145}).alpha(), at(apart, {90, 145}).alpha() + 3)
            << at(img, {90, 145}).alpha() << " " << at(apart, {90, 145}).alpha();
    }
}

TEST(BrennhaltDialPartsPixels, GlassCapsAndGear)
{
    const QImage glass = draw(100, 10, 0, [](QPainter& p) { BrennhaltGlassOverlay {100}.paint(p); });
    EXPECT_GT(at(glass, {25, 25}).alpha(), 15) << "sheen up and left";
    EXPECT_EQ(at(glass, {70, 70}).alpha(), 0) << "clear in the lower right";
    EXPECT_GT(at(glass, polar({50, 50}, 49.5, 45)).alpha(), 10) << "the rim there";
    // At 3 o'clock the sheen is clear: the rim's line ends 0.1 inside the glass's edge.
    EXPECT_GT(at(glass, {99.5, 50}).alpha(), 10);
    EXPECT_EQ(at(glass, {99.95, 50}).alpha(), 0);

    // The copper cap, r 20 at (10, 10): highlight up-left, shadow below.
    const QImage copper = draw(60, 2, 10, [](QPainter& p) { PolishedCopperHalfBallCap {20}.paint(p); });
    const QColor highlight = at(copper, {30 - 6.4, 30 - 6.4});
    EXPECT_GT(highlight.blue(), 215) << highlight.name().toStdString();
    EXPECT_GT(luma(highlight), luma(at(copper, {30 + 6.4, 30 + 6.4})) + 0.3);
    EXPECT_GT(at(copper, {30, 51.5}).alpha(), 3 * at(copper, {30, 8.5}).alpha() + 20) << "shadow below";

    // The centre cap, d 20: a slot 0.6 high and level across a dark hub.
    const QImage cap = draw(30, 8, 5, [](QPainter& p) { BrennhaltCenterCapView {20}.paint(p); });
    EXPECT_TRUE(near(at(cap, {15, 15}), QColor::fromRgbF(0.7f, 0.7f, 0.7f), 3));
    EXPECT_TRUE(near(at(cap, {15 + 3.4, 15}), QColor::fromRgbF(0.7f, 0.7f, 0.7f), 3)) << "level, 7.2 wide";
    EXPECT_LT(luma(at(cap, {15, 15.5})), 0.45) << "hub above and below the slot";
    EXPECT_LT(luma(at(cap, {15, 14.5})), 0.45);
    EXPECT_GT(at(cap, {15, 25.8}).alpha(), 0) << "the dome's shadow below";

    // The gear, collarR 20 (G 21): rivets at the top and bottom, no spoke along the axes.
    const QImage gear = draw(60, 4, 9, [](QPainter& p) { BrennhaltSkeletonGearView {20}.paint(p); });
    const QColor cream = QColor::fromRgbF(1.0f, 0.92f, 0.82f);
    EXPECT_TRUE(near(at(gear, {30, 30 - 19.32}), cream, 4)) << "the 270-degree rivet at the top";
    EXPECT_TRUE(near(at(gear, {30, 30 + 19.32}), cream, 4));
    for (double a : {0.0, 90.0, 180.0, 270.0})
        EXPECT_EQ(at(gear, polar({30, 30}, 10, a)).alpha(), 0) << a;
    EXPECT_TRUE(near(at(gear, polar({30, 30}, 10, 75)), QColor::fromRgbF(0.78f, 0.42f, 0.24f), 4)) << "a spoke at 75";
    EXPECT_TRUE(near(at(gear, {30, 30}), QColor::fromRgbF(0.95f, 0.15f, 0.45f), 8)) << "the jewel";
}

TEST(BrennhaltFrontPixels, CheeksMirrorAndStayInTheirFrame)
{
    // Square cheeks show the gradients' directions plainly.
    auto cheek = [](bool left) {
        return draw(50, 5, 5, [&](QPainter& p) { CopperSideMirrorCheekView {left, 40, 40}.paint(p); });
    };
    const QImage left = cheek(true), right = cheek(false);
    EXPECT_GT(luma(at(left, {6, 25})), luma(at(left, {44, 25})) + 0.15) << "the left lightest at its outer edge";
    EXPECT_GT(at(left, {6, 7}).red(), 235);
    EXPECT_LT(at(right, {6, 7}).red(), 110) << "the right's dark strip at its inner edge";
    EXPECT_GT(at(right, {5.6, 13.2}).red(), 240) << "then its lightest colour";
    EXPECT_GT(at(right, {5.6, 13.2}).green(), 215);

    for (const QImage* img : {&left, &right}) {
        EXPECT_EQ(litBounds(*img), QRect(25, 25, 200, 200)) << "nothing outside the frame";
        EXPECT_EQ(litPixels(*img, QRect(25, 25, 200, 200), 254), 200 * 200) << "opaque to the edge";
    }
    // The right outline's dark end: inside the right edge near the bottom, 0.4 points of it.
    EXPECT_LT(luma(at(right, {44.7, 42})), luma(at(right, {44.3, 42})) - 0.15)
        << luma(at(right, {44.7, 42})) << " " << luma(at(right, {44.3, 42}));
}

TEST(BrennhaltFrontPixels, PanelsAreHardEdgedAndRepeatable)
{
    // A fractional size at 1x.
    for (bool silver : {true, false}) {
        const Draw panel = [&](QPainter& p) {
            if (silver)
                BrennhaltSilverCenterPanel {60.3, 40.6}.paint(p);
            else
                BrennhaltBlackCenterPanel {60.3, 40.6}.paint(p);
        };
        const QImage a = draw(70, 1, 0, panel), b = draw(70, 1, 0, panel);
        EXPECT_EQ(a, b) << "the same hairlines on every drawing";
        // The clip is whole pixels: the 0.3 of a column past x = 60 stays
        // empty, and no hairline or gradient reaches past the frame.
        EXPECT_EQ(litBounds(a), QRect(0, 0, 60, 41));
        EXPECT_EQ(litPixels(a, QRect(0, 0, 60, 40), 254), 60 * 40);
    }
    // The silver panel's bright strip along the top, the black panel's dark bottom edge.
    const QImage silver = draw(100, 2, 0, [](QPainter& p) { BrennhaltSilverCenterPanel {100, 100}.paint(p); });
    const QImage black = draw(100, 2, 0, [](QPainter& p) { BrennhaltBlackCenterPanel {100, 100}.paint(p); });
    EXPECT_GT(at(silver, {50, 0.6}).red(), 245);
    EXPECT_LT(at(silver, {50, 3}).red(), at(silver, {50, 0.6}).red());
    EXPECT_LT(luma(at(black, {50, 99.5})), luma(at(black, {50, 50})));
}

TEST(BrennhaltHousingLayers, CachedLayersMatchTheDirectDrawing)
{
    struct Part {
        const char* name;
        std::function<void(QPainter&, bool silver)> direct;
        std::function<void(QPainter&, bool silver, paint::LayerCache&)> cached;
        int tolerance = 2;
    };
    const paint::Shadow cheekShadow {QColor(0, 0, 0, 200), 3, {1.8, 0.4}};
    const std::vector<Part> parts = {
        {"cheek", [](QPainter& p, bool s) { CopperSideMirrorCheekView {s, 9.2, 100}.paint(p); },
         [](QPainter& p, bool s, paint::LayerCache& c) { CopperSideMirrorCheekView {s, 9.2, 100}.paintCached(p, c); }},
        {"cheek with its shadow",
         [&](QPainter& p, bool s) {
             paint::withShadow(p, cheekShadow, [&](QPainter& q) { CopperSideMirrorCheekView {s, 9.2, 100}.paint(q); },
                               QRectF(0, 0, 9.2, 100));
         },
         [&](QPainter& p, bool s, paint::LayerCache& c) {
             CopperSideMirrorCheekView {s, 9.2, 100}.paintCached(p, cheekShadow, c);
         },
         16},  // the cached shadow is blurred at a third of the resolution
        {"panel",
         [](QPainter& p, bool s) {
             s ? BrennhaltSilverCenterPanel {90, 100}.paint(p) : BrennhaltBlackCenterPanel {90, 100}.paint(p);
         },
         [](QPainter& p, bool s, paint::LayerCache& c) {
             s ? BrennhaltSilverCenterPanel {90, 100}.paintCached(p, c) : BrennhaltBlackCenterPanel {90, 100}.paintCached(p, c);
         }},
        {"base occlusion", [](QPainter& p, bool s) { BrennhaltBaseOcclusionView {100, s}.paint(p); },
         [](QPainter& p, bool s, paint::LayerCache& c) { BrennhaltBaseOcclusionView {100, s}.paintCached(p, c); }},
        {"back panel", [](QPainter& p, bool s) { BrennhaltBackPanelView {82.4, s}.paint(p); },
         [](QPainter& p, bool s, paint::LayerCache& c) { BrennhaltBackPanelView {82.4, s}.paintCached(p, c); }},
        {"bezel", [](QPainter& p, bool s) { BrennhaltBezelAssemblyView {100, s, 8.8}.paint(p); },
         [](QPainter& p, bool s, paint::LayerCache& c) { BrennhaltBezelAssemblyView {100, s, 8.8}.paintCached(p, c); }},
        {"glass", [](QPainter& p, bool) { BrennhaltGlassOverlay {82.4}.paint(p); },
         [](QPainter& p, bool, paint::LayerCache& c) { BrennhaltGlassOverlay {82.4}.paintCached(p, c); }},
        {"centre cap", [](QPainter& p, bool) { BrennhaltCenterCapView {20}.paint(p); },
         [](QPainter& p, bool, paint::LayerCache& c) { BrennhaltCenterCapView {20}.paintCached(p, c); }},
        {"gear", [](QPainter& p, bool) { BrennhaltSkeletonGearView {20}.paint(p); },
         [](QPainter& p, bool, paint::LayerCache& c) { BrennhaltSkeletonGearView {20}.paintCached(p, c); }},
        {"copper cap", [](QPainter& p, bool) { PolishedCopperHalfBallCap {10}.paint(p); },
         [](QPainter& p, bool, paint::LayerCache& c) { PolishedCopperHalfBallCap {10}.paintCached(p, c); }},
    };
    for (const Part& part : parts) {
        paint::LayerCache cache;
        for (bool silver : {true, false}) {
            const QImage direct = draw(200, 2, 50, [&](QPainter& p) { part.direct(p, silver); });
            const QImage cold = draw(200, 2, 50, [&](QPainter& p) { part.cached(p, silver, cache); });
            const QImage warm = draw(200, 2, 50, [&](QPainter& p) { part.cached(p, silver, cache); });
            EXPECT_LE(maxDifference(direct, cold), part.tolerance) << part.name << (silver ? " silver" : " black");
            EXPECT_EQ(cold, warm) << part.name;
        }
        EXPECT_GE(cache.stats().hits, 2) << part.name;
        EXPECT_GE(cache.count(), 1) << part.name;
    }
}

// Blended straight into a fresh layer's pixels, the black panel's hairlines
// must come out as Qt fills them one by one: off the pixel grid, at every
// ratio, cut by the panel's edges.
TEST(BrennhaltHousingLayers, TheBlackPanelPaintedFreshMatchesItsPaint)
{
    struct Case {
        double dpr, offset, width, height;
    };
    for (const Case& c : {Case {1, 0, 90, 100}, Case {1.5, 0.37, 90.3, 80.6}, Case {2, 3.21, 71.7, 96.45},
                          Case {2, 0.5, 120, 60}}) {
        const QImage direct = draw(130, c.dpr, c.offset, [&](QPainter& p) { BrennhaltBlackCenterPanel {c.width, c.height}.paint(p); });
        const QImage fresh
            = draw(130, c.dpr, c.offset, [&](QPainter& p) { BrennhaltBlackCenterPanel {c.width, c.height}.paintFresh(p); });
        EXPECT_EQ(maxDifference(direct, fresh), 0) << "ratio " << c.dpr << ", offset " << c.offset;
    }
}

// Painted fresh, the silver panel is worked out in one pass over its pixels.
// It must come out as its five fills one by one leave them: within a level
// (two on a column the hard clip cuts) on a few pixels where Qt's rounding
// is its own, off the pixel grid, at whole and fractional ratios, under a
// scale, cut by the edge of the image.
TEST(BrennhaltHousingLayers, TheSilverPanelInOnePassMatchesItsFills)
{
    struct Case {
        double dpr, x, y, scale, width, height;
    };
    for (const Case& c : {Case {1, 0, 0, 1, 90, 100}, Case {1.5, 0.37, 0.37, 1, 90.3, 80.6},
                          Case {2, 3.21, 3.21, 1, 71.7, 96.45}, Case {2, 0.5, 0.5, 1, 120, 60},
                          Case {1.25, 2.2, 7.53, 1, 61.73, 92.63}, Case {2, 1.49, 7, 1.348, 84.77, 96.125},
                          Case {3, 0.62, 1.89, 1, 67.7, 39.8}, Case {2, 16.75, 0, 1, 110, 143.5},
                          Case {1.5, -7.3, 20.2, 1, 80, 143.5}}) {
        auto paint = [&](bool fresh) {
            return paint::test::render(150, 150, [&](QPainter& p) {
                p.translate(c.x, c.y);
                p.scale(c.scale, c.scale);
                const BrennhaltSilverCenterPanel panel {c.width, c.height};
                fresh ? panel.paintFresh(p) : panel.paint(p);
            }, c.dpr);
        };
        const QImage direct = paint(false), fresh = paint(true);
        int off = 0;
        for (int y = 0; y < direct.height(); ++y)
            for (int x = 0; x < direct.width(); ++x)
                off += direct.pixel(x, y) != fresh.pixel(x, y);
        const std::string at = "ratio " + std::to_string(c.dpr) + " at " + std::to_string(c.x) + ", " + std::to_string(c.y);
        EXPECT_LE(maxDifference(direct, fresh), 2) << at;
        // A column at the most, and a few scattered pixels.
        EXPECT_LE(off, direct.height() + 40) << at;
        EXPECT_EQ(paint::test::litPixels(fresh), paint::test::litPixels(direct)) << at;
    }
}

TEST(BrennhaltHousingLayers, EmptyAndNonFiniteSizesDrawNothing)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    paint::LayerCache cache;
    for (double bad : {0.0, -4.0, kNaN, kInf, -kInf}) {
        // A thickness or inner radius of 0 is a bezel without its ring: only non-finite ones draw nothing.
        const double worse = std::isfinite(bad) ? kNaN : bad;
        const QImage img = draw(40, 1, 5, [&](QPainter& p) {
            for (bool s : {true, false}) {
                CopperSideMirrorCheekView {s, bad, 20}.paint(p);
                CopperSideMirrorCheekView {s, 20, bad}.paintCached(p, cache);
                CopperSideMirrorCheekView {s, bad, bad}.paintCached(p, paint::Shadow {Qt::black, 2, {1, 1}}, cache);
                BrennhaltSilverCenterPanel {20, bad}.paint(p);
                BrennhaltBlackCenterPanel {bad, 20}.paintCached(p, cache);
                BrennhaltBaseOcclusionView {bad, s}.paintCached(p, cache);
                BrennhaltBackPanelView {bad, s}.paintCached(p, cache);
                BrennhaltDialDropShadowView {bad, s}.paint(p);
                BrennhaltBezelAssemblyView {bad, s, 3}.paintCached(p, cache);
                BrennhaltBezelAssemblyView {30, s, worse}.paint(p);
                BrennhaltBezelLatheGroovesView {bad, 3, s}.paint(p);
                BrennhaltBezelBoltsView {bad, 10, s}.paint(p);
                BrennhaltBezelBoltsView {15, worse, s}.paint(p);
            }
            BrennhaltBezelFlutedNotchesView {bad, 3}.paint(p);
            BrennhaltBezelFlutedNotchesView {30, worse}.paint(p);
            BrennhaltGlassOverlay {bad}.paintCached(p, cache);
            BrennhaltCenterCapView {bad}.paintCached(p, cache);
            BrennhaltSkeletonGearView {bad}.paintCached(p, cache);
            PolishedCopperHalfBallCap {bad}.paintCached(p, cache);
            paintBrennhaltHousingSample(p, {bad, 30}, true, cache);
        });
        EXPECT_EQ(litPixels(img), 0) << bad;
    }
    EXPECT_EQ(cache.count(), 0);
}

TEST(BrennhaltHousingLayers, GallerySheetShowsEveryPartInBothLooks)
{
    int parts = 0;
    for (const FaceEntry* e : FaceRegistry::shared().entries()) {
        if (!e->name.startsWith(u"brennhalt."))
            continue;
        ++parts;
        EXPECT_EQ(e->family, "meters");
        ASSERT_EQ(e->samples.size(), 2u) << e->name.toStdString();
        EXPECT_EQ(e->previewSizes.size(), 2u);
        for (const FaceInputs& in : e->samples) {
            const QImage img = renderFace(FaceRegistry::shared(), e->name, in, {60, 60}, 1.0);
            EXPECT_GT(litPixels(img), 100) << e->name.toStdString() << " " << in.theme.toStdString();
        }
    }
    EXPECT_GE(parts, 12);
    // The whole housing differs by look; each look is drawn from cached layers.
    const FaceEntry* housing = FaceRegistry::shared().find(QStringLiteral("brennhalt.housing"));
    ASSERT_NE(housing, nullptr);
    EXPECT_NE(renderFace(FaceRegistry::shared(), housing->name, housing->samples[0], {100, 100}),
              renderFace(FaceRegistry::shared(), housing->name, housing->samples[1], {100, 100}));
}
