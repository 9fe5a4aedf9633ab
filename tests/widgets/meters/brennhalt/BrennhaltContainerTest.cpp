// The Brennhalt themed container: its geometry, its flags, and its content
// held inside the dial.
#include "../MeterProbe.h"
#include "support/FaceProbes.h"

#include "paint/LayerCache.h"
#include "widgets/meters/brennhalt/BrennhaltThemedContainer.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <vector>

using namespace kestrune;
using namespace kestrune::test;

namespace {

// Builds containers of chosen size, look and flags, and compares their geometry with worked
// numbers and their pictures with one another. Most picture checks set a drawing with one thing
// added beside the same drawing without it, so a difference shows what that part paints and
// equality shows where it must not reach. The flags default to off, which makes an empty set the
// plain front. Drawings within a test mostly share one layer cache, so a layer wrongly reused
// between variants would show up as well.
struct Flags {
    bool wave = false, cap = false, glass = false, clock = false;
};

// The flags go in by position, in the order wave, cap, glass, clock, which must stay in step with
// the container's members. Without a content argument the face is left to the container.
BrennhaltThemedContainer box(QSizeF size, bool silver, Flags f, BrennhaltContainerContent content = {})
{
    return {silver, "CPU CORES", "AVG 42%", size, f.wave, f.cap, f.glass, f.clock, std::move(content)};
}

// Sums the gaps in red, green and blue, from 0 to 765; alpha is not counted.
int difference(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// The canvas takes the container's own size, so sizes that are empty or not numbers need a canvas
// given separately.
QImage draw(const BrennhaltThemedContainer& c, paint::LayerCache& cache)
{
    return renderMeter(c.size, [&](QPainter& p) { c.paint(p, cache); });
}

} // namespace

TEST(BrennhaltThemedContainer, GeometryOfTheFront)
{
    // For 200 x 100 the cheeks take 0.046 * 200 = 9.2 each and leave a panel of 181.6. The meter
    // is 0.865 of the smaller of panel width and height, 86.5; the bezel is 0.088 of that, 7.612,
    // and comes off twice to leave a face of 71.276.
    struct Row {
        QSizeF size;
        double c, P, D, T, d, cap;
    };
    const Row rows[] = {
        {{200, 100}, 9.2, 181.6, 86.5, 7.612, 71.276, 6.41484},  // the height limits the meter
        {{100, 200}, 4.6, 90.8, 78.542, 6.911696, 64.718608, 5.82467472},  // the width does
        {{60, 40}, 2.76, 54.48, 34.6, 3.0448, 28.5104, 4.5},     // r 14.2552: the cap's floor
    };
    for (const Row& r : rows) {
        const BrennhaltThemedContainer b = box(r.size, false, {});
        const BrennhaltFrontGeometry g = b.geometry();
        EXPECT_NEAR(g.cheekWidth, r.c, 1e-9) << r.size.width();
        EXPECT_NEAR(g.panelWidth, r.P, 1e-9);
        EXPECT_NEAR(g.meterDiameter, r.D, 1e-9);
        EXPECT_NEAR(g.bezelThickness, r.T, 1e-9);
        EXPECT_NEAR(g.faceDiameter, r.d, 1e-9);
        EXPECT_NEAR(g.faceRadius, r.d / 2, 1e-9);
        // The cap is 0.09 of the face, 6.41484 in the first row. In the last that would be 2.57,
        // so the floor of 4.5 holds.
        EXPECT_NEAR(b.centerCapDiameter(), r.cap, 1e-9);
    }
    // Where 0.865 P equals 0.865 H either limit gives the same meter.
    const double W = 100 / 0.908;
    // At this width the panel is exactly 100 wide, as much as the height, which is where the limit
    // passes from one to the other.
    EXPECT_NEAR(box({W, 100}, false, {}).geometry().meterDiameter, 86.5, 1e-9);
}

TEST(BrennhaltThemedContainer, ContentIsOfferedTheFaceAndHeldInsideIt)
{
    paint::LayerCache cache;
    std::vector<double> offered;
    // Records the diameter it is handed, then floods far past the canvas on every side, so that
    // whatever stays free of red was kept free by the container's clip.
    auto red = [&](QPainter& p, double d) {
        offered.push_back(d);
        p.fillRect(QRectF(-500, -500, 1000 + d, 1000 + d), Qt::red);
    };
    for (Flags f : {Flags {}, Flags {true, true, true, true}}) {
        offered.clear();
        const QImage with = draw(box({200, 100}, false, f, red), cache);
        // Drawn second from the same cache: content kept in a shared layer would turn this one red
        // too and leave no difference inside the dial.
        const QImage without = draw(box({200, 100}, false, f), cache);
        ASSERT_EQ(offered.size(), 1u) << "called once a drawing";
        EXPECT_NEAR(offered[0], 71.276, 1e-9);
        int inside = 0;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x) {
                // Pixel centres turned back into points: there are two pixels to a point, and the
                // dial's centre is at (100, 50).
                const double dx = (x + 0.5) / 2 - 100, dy = (y + 0.5) / 2 - 50;
                // Pixels within 0.75 of the rim are left out, as smoothing may mix content into
                // them; everything beyond must match exactly.
                if (std::hypot(dx, dy) > 35.638 + 0.75)
                    ASSERT_EQ(with.pixel(x, y), without.pixel(x, y)) << "red outside the dial at " << x << ", " << y;
                else if (std::hypot(dx, dy) < 30)
                    inside += with.pixel(x, y) != without.pixel(x, y);
            }
        EXPECT_GT(inside, 1000) << "the content shows on the face";
    }
    offered.clear();
    // A zero, negative or undefined size must neither paint nor call the content, so the list
    // stays empty.
    for (QSizeF bad : {QSizeF(0, 0), QSizeF(-10, 50), QSizeF(std::nan(""), 50)}) {
        const QImage none = renderMeter({50, 50}, [&](QPainter& p) { box(bad, true, {true, true, true}, red).paint(p, cache); });
        EXPECT_EQ(colourAt(none, {25, 25}).alpha(), 0);
    }
    EXPECT_TRUE(offered.empty()) << "nothing drawn, no content asked for";
}

TEST(BrennhaltThemedContainer, EveryFlagDrawsItsPart)
{
    // 200 x 200: centre (100, 100), d 157.0832 (r 78.54).
    paint::LayerCache cache;
    const QPointF c(100, 100);
    // 0.908 * 0.865 * 200 = 157.084 is the meter's diameter; 0.824 of it, halved, gives a face
    // radius of 64.72, and the sample points below are shares of this.
    const double r = 0.824 * 0.865 * 0.908 * 200 / 2;
    for (bool silver : {true, false}) {
        const QImage plain = draw(box({200, 200}, silver, {}), cache);
        const QImage wave = draw(box({200, 200}, silver, {.wave = true}), cache);
        const QImage cap = draw(box({200, 200}, silver, {.cap = true}), cache);
        const QImage glass = draw(box({200, 200}, silver, {.glass = true}), cache);
        const QImage clock = draw(box({200, 200}, silver, {.clock = true}), cache);
        const char* look = silver ? "silver" : "black";

        const QPointF low(100, 100 + 0.8 * r), lamp(100 + 0.085 * r / 4, 100 + 0.36 * r);
        EXPECT_TRUE(isBacklit(colourAt(plain, low))) << look;
        EXPECT_FALSE(isBacklit(colourAt(wave, low))) << look << ": the wave covers the face's lower part";
        // Each look is tested for both colours, so a grey wave on the black look fails just as a
        // missing one does.
        EXPECT_EQ(silver, isGreyish(colourAt(wave, low))) << look;
        EXPECT_EQ(!silver, isCopper(colourAt(wave, low))) << look;
        EXPECT_FALSE(isRedLamp(colourAt(wave, lamp))) << look << ": the lamp never lights here";
        EXPECT_EQ(colourAt(plain, lamp), colourAt(cap, lamp)) << look;

        EXPECT_TRUE(isBacklit(colourAt(plain, c))) << look;
        EXPECT_FALSE(isBacklit(colourAt(cap, c))) << look << ": the cap on the centre";
        // The cap's radius is 0.09 r, so a point 0.18 r out is clear of it and must be untouched.
        EXPECT_EQ(colourAt(plain, c + QPointF(0.18 * r, 0)), colourAt(cap, c + QPointF(0.18 * r, 0))) << look;

        // Up and to the left, about 0.71 r from the centre; its opposite, down and to the right,
        // is the control.
        const QPointF sheen = c + QPointF(-0.5 * r, -0.5 * r);
        EXPECT_GT(difference(colourAt(glass, sheen), colourAt(plain, sheen)), 8) << look << ": the glass's sheen";
        EXPECT_EQ(colourAt(glass, c + QPointF(0.5 * r, 0.5 * r)), colourAt(plain, c + QPointF(0.5 * r, 0.5 * r)))
            << look << ": nothing of the sheen past the diagonal";

        EXPECT_GT(difference(colourAt(plain, c + QPointF(0, -0.3 * r)), colourAt(clock, c + QPointF(0, -0.3 * r))), 20)
            << look << ": the clock's face";
        for (const QImage* img : {&wave, &cap, &glass, &clock}) {
            // These are pixels, not points: (20, 200) is about (10, 100), just inside the 9.2 wide
            // cheek's edge.
            EXPECT_EQ(img->pixel(20, 200), plain.pixel(20, 200)) << look << ": the front";
            // 0.95 r * 0.7071 + 3 is about 46.5 each way, 65.7 from the centre: one point past the
            // face's 64.72 and so on the bezel.
            EXPECT_EQ(colourAt(*img, c + QPointF(0.95 * r * 0.7071 + 3, 0.95 * r * 0.7071 + 3)),
                      colourAt(plain, c + QPointF(0.95 * r * 0.7071 + 3, 0.95 * r * 0.7071 + 3)))
                << look << ": the bezel";
        }
    }
    EXPECT_GT(luma(colourAt(draw(box({200, 200}, true, {}), cache), {40, 100})),
              luma(colourAt(draw(box({200, 200}, false, {}), cache), {40, 100})) + 0.3)
        << "the silver panel";
}

// What lies over the face comes through the front's layer as painted
// straight: cut to the face where the caption runs past it, laid under the
// bezel, off the pixel grid and at a fractional ratio too.
TEST(BrennhaltThemedContainer, OverLayerMatchesTheFrontPaintedStraight)
{
    BrennhaltThemedContainer c = box({200, 200}, false, {.wave = true, .cap = true, .glass = true});
    // Long enough to overrun the dial, so that the cut at the face's edge has something to cut.
    c.functionName = "CPU CORES OF EVERY SOCKET IN THIS MACHINE";
    for (const bool silver : {true, false})
        for (const double dpr : {1.5, 2.0}) {
            c.isSilver = silver;
            auto paint = [&](paint::LayerCache& cache) {
                return renderMeter(c.size, [&](QPainter& p) {
                    p.translate(0.3, 0.55);
                    c.paint(p, cache);
                }, dpr);
            };
            // New caches for each look and ratio, so no layer carries over. The second is told to
            // paint directly, which gives the picture the layered one is held to.
            paint::LayerCache layered, straight;
            straight.setPaintsDirectly(true);
            const PictureDifference d = pictureDifference(paint(layered), paint(straight));
            // Going through a layer may round colours a little differently, so two levels are
            // allowed; a misplaced edge or a missing cut would differ by far more.
            EXPECT_LE(d.worst, 2) << (silver ? "silver" : "black") << " at " << dpr;
        }
}
