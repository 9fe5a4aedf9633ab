// The five volume knob faces drawn with real fonts and probed where their
// geometry puts something.
#include "KnobProbe.h"
#include "paint/Fonts.h"
#include "paint/Gradients.h"
#include "paint/Palette.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/LayerCache.h"
#include "paint/MonotonicClock.h"
#include "paint/TextLayout.h"
#include "support/ViewProbe.h"
#include "widgets/FaceGallery.h"
#include "widgets/FaceRegistry.h"
#include "widgets/PreviewViews.h"
#include "widgets/knobs/KnobDrawing.h"
#include "widgets/knobs/KnobSkin.h"
#include "widgets/knobs/VolumeKnobFaces.h"

#include <QPainter>
#include <cmath>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>
#include <optional>

using namespace kestrune;
using kestrune::test::at;
using kestrune::test::clock;
using kestrune::test::isBlack;
using kestrune::test::isGrey;
using kestrune::test::luma;
using kestrune::test::Probe;

namespace {

// The face drawn over black into a w x h image at ratio 1.
QImage draw(const QString& view, double value, QSizeF size = {100, 100}, std::optional<QRectF> faceRect = {})
{
    // The label stays the same, so two images from this helper with the same size and rect differ
    // only by the value passed in.
    FaceInputs in;
    in.value = value;
    in.label = QStringLiteral("Volume");
    return test::drawKnobFace(view, in, size, faceRect);
}

// Fills in the same value and label as draw, so a test may mix probes and its own pixel
// comparisons and still be looking at one face.
void expectProbes(const QString& view, double value, const std::vector<test::Probe>& probes)
{
    FaceInputs in;
    in.value = value;
    in.label = QStringLiteral("Volume");
    test::expectProbes(view, in, probes);
}

// The centre of draw's default 100 x 100 image. Angles given to clock run clockwise from 12
// o'clock: 25 points out at 240 degrees is x = 50 + 25 sin 240 = 28.3, y = 50 - 25 cos 240 = 62.5.
const QPointF kC(50, 50);

} // namespace

TEST(VolumeKnobFaces, RegisteredForThePreviewsAndTheGallery)
{
    const QStringList views = {views::RotaryEncoderWidget, views::IlluminatedEncoderWidget,
                               views::ClassicAudioEncoderWidget, views::MinimalEncoderWidget,
                               views::DJMixerEncoderWidget};
    for (const QString& view : views) {
        SCOPED_TRACE(view.toStdString());
        const FaceEntry* e = FaceRegistry::shared().find(view);
        // Fatal on purpose, since e is dereferenced below; a missing entry also ends the test
        // before the remaining views are looked at.
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->family, "knobs");
        EXPECT_EQ(e->previewSizes, (std::vector<QSizeF> {{120, 120}, {300, 100}, {40, 40}}));
        std::vector<double> values;
        for (const FaceInputs& in : e->samples)
            values.push_back(in.value);
        // The order counts as well as the values: the render below takes samples[1], the one at
        // 70.
        EXPECT_EQ(values, (std::vector<double> {0, 70, 100}));
        EXPECT_FALSE(renderFace(FaceRegistry::shared(), view, e->samples[1], {120, 120}).isNull());

        // The preview takes no input; the live knob drags in its own form.
        double value = 70;
        // value is declared before host and so is destroyed after it, which keeps the bound
        // variable alive for the whole life of the knob.
        const auto host = makeVolumeKnob(view, KnobBinding::of(value), "Volume", {});
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(host->faceName(), view);
        const bool tracking = view == views::RotaryEncoderWidget || view == views::IlluminatedEncoderWidget;
        // The two casts are checked against opposite conditions, so a view fails both when its own
        // kind of drag is absent and when it has the other kind. Rotary and illuminated track; the
        // other three write through.
        EXPECT_EQ(dynamic_cast<KnobTrackingDrag*>(&host->drag()) != nullptr, tracking);
        EXPECT_EQ(dynamic_cast<KnobWriteThroughDrag*>(&host->drag()) != nullptr, !tracking);
    }
    // A view name from outside the five gives null here, not a knob with some default face, so
    // callers have to check the result.
    EXPECT_EQ(makeVolumeKnob(views::MachinedMasterKnob, KnobBinding::constant(70), {}, {}), nullptr);
}

TEST(VolumeKnobFaces, RotaryArcFromNoonGrooveAndGripDot)
{
    // The gap between red and blue is a condition of its own: red 150 with blue 55 meets the first
    // two limits but is only 95 apart, and fails.
    const auto orange = [](QColor c) { return c.red() > 140 && c.blue() < 60 && c.red() > c.blue() + 100; };
    // The probes at 245 and 300 degrees bracket the arc's end; seven tenths of a full turn is 252.
    // The dot is not at the arc's end: at 24 degrees a unit, 70 gives 1680, four whole turns and
    // 240. The grip ring is probed half a turn from there, at 60.
    expectProbes(views::RotaryEncoderWidget, 70,
                 {{"the level arc", clock(kC, 40, 10), orange},
                  {"the arc's far end", clock(kC, 40, 245), orange},
                  {"the dark track past the arc", clock(kC, 40, 300), [](QColor c) { return luma(c) < 60 && isGrey(c); }},
                  {"the dot at 240 degrees", {28.3, 62.5}, [](QColor c) { return luma(c) < 18; }},
                  {"the grip ring opposite, no dot", clock(kC, 25, 60), [](QColor c) { return luma(c) > 25; }},
                  {"nothing outside the track", clock(kC, 49, 300), isBlack}});
    // The first point is the one that must be orange at 70, so an arc that left a stub at zero
    // would be caught here.
    expectProbes(views::RotaryEncoderWidget, 0,
                 {{"no arc", clock(kC, 40, 10), [](QColor c) { return luma(c) < 60 && isGrey(c); }},
                  {"the dot at noon", clock(kC, 25, 0), [](QColor c) { return luma(c) < 18; }}});
}

TEST(VolumeKnobFaces, IlluminatedTrackOpenAtTheBottomDotAtItsStart)
{
    const auto lit = [](QColor c) { return c.green() > 110 && c.blue() > 100 && c.red() < 100; };
    // The point in the gap, (50, 90), is 40 points below the centre and so on the track's own
    // radius; a track closed all the way round would cover it.
    expectProbes(views::IlluminatedEncoderWidget, 0,
                 {{"the dot at 225 degrees", clock(kC, 18, 225), [](QColor c) { return luma(c) < 45; }},
                  {"the lit body beside it", clock(kC, 18, 135), lit},
                  {"nothing in the track's gap", {50, 90}, isBlack}});
    // At 100 the dashes (4 points on, 3 off from 225 degrees) are lit all
    // along the track: the middle of the first and of the 14th.
    const double perPoint = 180 / (40 * std::numbers::pi);
    // perPoint turns a length along the radius 40 track into degrees, about 1.43 a point. A dash
    // and its gap take 7 points, so the 14th dash starts 91 points along and its middle is at 93,
    // or 133 degrees; from 225 that comes to 358, just short of 12 o'clock.
    expectProbes(views::IlluminatedEncoderWidget, 100,
                 {{"the first dash lit", clock(kC, 40, 225 + 2 * perPoint), lit},
                  {"a dash by 12 o'clock lit", clock(kC, 40, 225 + (13 * 7 + 2) * perPoint), lit}});
    // Between two lit dashes only their glow shows.
    const QImage full = draw(views::IlluminatedEncoderWidget, 100);
    // The first gap runs from 4 to 7 points, so 5.5 is its middle. Multiplying by 4 and 3 asks in
    // whole numbers for less than three quarters of the dash's green: a dash at 200 needs the gap
    // below 150.
    EXPECT_LT(at(full, clock(kC, 40, 225 + 5.5 * perPoint)).green() * 4,
              at(full, clock(kC, 40, 225 + 2 * perPoint)).green() * 3);
}

TEST(VolumeKnobFaces, ClassicCyanLineFromSixOClock)
{
    const auto cyan = [](QColor c) { return c.blue() > 180 && c.green() > 130 && c.red() < 140; };
    // The probe for no cyan allows blue up to 120, well under the 180 that cyan needs, so a faint
    // remnant of the line fails too. The dot is at -135 + 24 x 70 = 1545 degrees, which is four
    // turns and 105.
    expectProbes(views::ClassicAudioEncoderWidget, 70,
                 {{"cyan at 270 degrees", clock(kC, 39, 270), cyan},
                  {"no cyan at 120 degrees", clock(kC, 39, 120), [](QColor c) { return !(c.blue() > 120); }},
                  {"the dot at 105 degrees", clock(kC, 24.5, 105), [](QColor c) { return luma(c) < 60; }},
                  {"the lit knob beside it", clock(kC, 24.5, 345), [](QColor c) { return luma(c) > 110; }}});
}

TEST(VolumeKnobFaces, MinimalPurpleArcOverTheTrack)
{
    // The track's brightness is bounded on both sides, between 35 and 67, so bare black background
    // fails as surely as a stray piece of the purple arc.
    expectProbes(views::MinimalEncoderWidget, 70,
                 {{"purple at 12 o'clock", clock(kC, 40, 0),
                   [](QColor c) { return c.red() > 150 && c.blue() > 190 && c.green() < 140; }},
                  {"track only at 90 degrees", clock(kC, 40, 90),
                   [](QColor c) { return isGrey(c, 14) && std::abs(luma(c) - 51) < 16; }},
                  {"the light knob", clock(kC, 20, 200), [](QColor c) { return luma(c) > 220; }}});
}

TEST(VolumeKnobFaces, DJSegmentsLightFromSixOClockUpToTheValue)
{
    // The values sit close to where a segment switches. Segment 1 needs 100 / 30 = 3.33, so 3.3
    // leaves it dark and 3.4 lights it; 96.6 falls just short of the 96.67 that segment 29 needs.
    // Segment 0 is lit at 0 but not at -1.
    for (const double v : {-1.0, 0.0, 3.3, 3.4, 10.0, 70.0, 96.6, 100.0}) {
        std::vector<Probe> probes;
        for (int i = 0; i < DJMixerEncoderWidgetView::kSegmentCount; ++i) {
            // Equality counts as lit, and it holds in floating point: 21 / 30 and 70 / 100 are the
            // same number and round to the same double, so at 70 segment 21 is lit.
            const bool lit = double(i) / 30 <= v / 100;
            EXPECT_EQ(DJMixerEncoderWidgetView::segmentLit(i, v), lit);
            // Static, so that the character pointers taken from these strings outlive the loop
            // pass and are still good when expectProbes runs. The bool picks the name: false is 0,
            // true is 1.
            static const std::string names[] = {"unlit segment", "lit segment"};
            // Segments are 12 degrees apart from 6 o'clock, so number 15 is at 360 degrees, the
            // top. lit is captured by value because it is gone by the time the probe is run.
            probes.push_back({names[lit].c_str(), clock(kC, 42, 180 + 12 * i), [lit](QColor c) {
                                  return lit ? c.red() > 200 && c.green() < 110 : isGrey(c, 4) && luma(c) < 60;
                              }});
        }
        expectProbes(views::DJMixerEncoderWidget, v, probes);
    }
    // One more than the last lit index, because segment 0 counts: at 70 the lit ones are 0 to 21,
    // at 10 they are 0 to 3.
    EXPECT_EQ(DJMixerEncoderWidgetView::litSegments(70), 22);
    EXPECT_EQ(DJMixerEncoderWidgetView::litSegments(10), 4);
    EXPECT_EQ(DJMixerEncoderWidgetView::litSegments(-1), 0);
    EXPECT_EQ(DJMixerEncoderWidgetView::litSegments(96.6), 29);
    EXPECT_EQ(DJMixerEncoderWidgetView::litSegments(100), 30);

    // The pointer and the grip turn -135 + 24 v: at 70 the dot stands at 105 degrees.
    const QImage img = draw(views::DJMixerEncoderWidget, 70);
    // 24 x 70 - 135 is 1545 degrees; less four whole turns, that leaves 105.
    EXPECT_LT(luma(at(img, clock(kC, 24.5, 105))), 25);
    EXPECT_GT(luma(at(img, clock(kC, 24.5, 285))), 40) << "the cap opposite the dot";
}

TEST(VolumeKnobFaces, LengthsInPointsKeepTheirSizeOnASmallKnob)
{
    // The arc's glow keeps its 8-point blur: on a knob of s = 20 it reaches
    // 4 points past the track, where on one of s = 100 the same place, 20
    // points out, stays dark.
    const QImage small = draw(views::RotaryEncoderWidget, 100, {60, 20});
    // The image is wider than the knob so that there are pixels beside it. The track's radius is
    // 0.4 s, here 8, so 12 points right of the centre is 4 past it; at value 100 the arc also
    // covers this side, 3 o'clock. On the large knob 60 - 40 gives the 20 points.
    const QColor glow = at(small, {30 + 12, 10});
    EXPECT_GT(glow.red(), 12) << glow.name().toStdString();
    EXPECT_GT(glow.red(), glow.blue() + 8);
    const QImage large = draw(views::RotaryEncoderWidget, 100, {300, 100});
    EXPECT_TRUE(isBlack(at(large, {150 + 60, 50})));
}

TEST(VolumeKnobFaces, NoSizeDrawsNothingAndNoValueBreaksThem)
{
    const QStringList views = {views::RotaryEncoderWidget, views::IlluminatedEncoderWidget,
                               views::ClassicAudioEncoderWidget, views::MinimalEncoderWidget,
                               views::DJMixerEncoderWidget};
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (const QString& view : views) {
        SCOPED_TRACE(view.toStdString());
        // Zero, a negative width, a negative height and NaN each need their own row. NaN makes
        // every ordered comparison false, so a guard written as "width <= 0" would let it through.
        for (const QRectF r : {QRectF(10, 10, 0, 0), QRectF(10, 10, -20, 30), QRectF(10, 10, 30, -1),
                               QRectF(10, 10, nan, nan)}) {
            const QImage img = draw(view, 70, {40, 40}, r);
            bool drawn = false;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    drawn = drawn || !isBlack(img.pixelColor(x, y));
            EXPECT_FALSE(drawn) << r.width() << " x " << r.height();
        }
        // What these values look like is not judged, only that drawing finishes and an image comes
        // back.
        for (const double v : {nan, inf, -inf, 1e300, -1e300, -5.0, 150.0})
            EXPECT_FALSE(draw(view, v).isNull()) << v;
        EXPECT_FALSE(draw(view, 70, {2, 2}).isNull()) << "a 2-point knob";
    }
}

TEST(KnobTexts, NumbersAsPrintfWritesThem)
{
    char buf[64];
    struct Row {
        double value;
        const char* whole;   // "%lld" of the value truncated
        const char* rounded; // "%.0f"
    };
    // -0.5 loses its sign when truncated but keeps it when rounded, as "-0". 70.5 and 71.5 are
    // exact in binary and go to the even neighbour, 70 and 72, so rounding halves upwards would
    // fail on the first.
    for (const Row& r : {Row {70.9, "70", "71"}, Row {-0.5, "0", "-0"}, Row {70.5, "70", "70"},
                         Row {71.5, "71", "72"}, Row {70.6, "70", "71"}, Row {99.99, "99", "100"},
                         Row {-5, "-5", "-5"}}) {
        SCOPED_TRACE(r.value);
        // The cast is defined only for values that fit a long long, so the rows stay in range and
        // the extremes are checked below without printf.
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(r.value));
        EXPECT_EQ(knobWholeNumber(r.value), QString::fromLatin1(buf));
        EXPECT_EQ(knobWholeNumber(r.value), r.whole);
        std::snprintf(buf, sizeof buf, "%.0f", r.value);
        EXPECT_EQ(knobRoundedNumber(r.value), QString::fromLatin1(buf));
        EXPECT_EQ(knobRoundedNumber(r.value), r.rounded);
    }
    // Outside the range of a long long, NaN reads as 0 and other values stop at the nearer limit.
    EXPECT_EQ(knobWholeNumber(std::numeric_limits<double>::quiet_NaN()), "0");
    EXPECT_EQ(knobWholeNumber(1e300), "9223372036854775807");
    EXPECT_EQ(knobWholeNumber(-std::numeric_limits<double>::infinity()), "-9223372036854775808");
    EXPECT_EQ(knobText("Vol"), "Vol");
    EXPECT_EQ(knobText("%"), "%");
}

TEST(KnobSkins, StyleNamesNormalisedAndMatchedWhole)
{
    struct Row {
        const char* style;
        KnobSkin skin;
    };
    // Names that match nothing fall back to Rotary, and a match has to be complete: the trailing
    // space in "dj " or an extra suffix is enough to miss.
    for (const Row& r : {Row {"rotary2", KnobSkin::Illuminated}, Row {"Illuminated", KnobSkin::Illuminated},
                         Row {"type=rotary_classic", KnobSkin::Classic}, Row {"TYPE=classic", KnobSkin::Classic},
                         Row {"minimal", KnobSkin::Minimal}, Row {"type=type=dj", KnobSkin::DJ},
                         Row {"rotary_dj", KnobSkin::DJ}, Row {"rotary_vl_black", KnobSkin::VellmoreBlack},
                         Row {"vl_blue", KnobSkin::VellmoreBlue}, Row {"bh_black", KnobSkin::BrennhaltBlack},
                         Row {"rotary_bh_silver", KnobSkin::BrennhaltSilver}, Row {"rotary", KnobSkin::Rotary},
                         Row {"", KnobSkin::Rotary}, Row {"dj ", KnobSkin::Rotary},
                         Row {"x type=dj", KnobSkin::Rotary}, Row {"rotary_dj_extra", KnobSkin::Rotary}}) {
        EXPECT_EQ(knobSkin(r.style), r.skin) << r.style;
    }
    // Lower-casing comes into play before the prefix is recognised, and a leading type= has the
    // later ones removed with it, even one at the very end.
    EXPECT_EQ(normalizedKnobSkinName("Type=Rotary_DJtype="), "rotary_dj");
    EXPECT_EQ(normalizedKnobSkinName("DJ type=x"), "dj type=x") << "only a leading type= takes them out";
}

TEST(KnobTexts, AFigureTooWideForItsKnobShrinksThenReadsDashes)
{
    paint::ensureFontsLoaded();
    const QFont f = paint::font(paint::FontDesign::Rounded, 25, paint::FontWeight::Bold);
    // Room is measured against the real width of four digits at size 25, so the rows hold whatever
    // the font's metrics are. At 0.8 of it "1234" shrinks but stays above half size; 19 digits
    // would have to go to about a fifth, so they become dashes, which fit at full size.
    const double natural = paint::textWidth(f, "1234");
    struct Row {
        QString text;
        double room;
        QString shown;
        bool smaller;
    } rows[] = {
        {"70", natural, "70", false},
        {"1234", natural * 0.8, "1234", true},
        {"9223372036854775807", natural, "--", false},
        {"1234", 0, "--", true},
    };
    for (const Row& r : rows) {
        const auto [shown, font] = fittedKnobFigure(r.text, f, r.room);
        EXPECT_EQ(shown, r.shown) << r.text.toStdString() << " in " << r.room;
        EXPECT_EQ(paint::fontSize(font) < 25, r.smaller) << r.text.toStdString() << " in " << r.room;
        // The floor holds even with no room at all, so the dashes may then be wider than the space
        // given.
        EXPECT_GE(paint::fontSize(font), 12.5) << "half its size at most";
    }

    // Absurd values a binding may hand over: none of the figure's ink
    // outside the knob's body (white, or the classic knob's red).
    const double s = 100;
    auto white = [](QColor c) { return c.red() > 200 && c.green() > 200 && c.blue() > 200; };
    auto red = [](QColor c) { return c.red() > 180 && c.green() < 110 && c.blue() < 110; };
    // std::function gives the two lambdas, which have different types, one type to sit in the
    // array with.
    const std::pair<QString, std::function<bool(QColor)>> faces[] = {
        {views::RotaryEncoderWidget, white}, {views::IlluminatedEncoderWidget, white},
        {views::ClassicAudioEncoderWidget, red}};
    for (const auto& [view, ink] : faces) {
        for (const double v : {1e300, -1e300, 1e18}) {
            const QImage img = draw(view, v, {s, s});
            // Counts ink-coloured pixels whose middle, hence the 0.5, is more than 36 points from
            // the centre. One total gives one failure per image instead of one per pixel.
            int outside = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    outside += ink(img.pixelColor(x, y)) && std::hypot(x + 0.5 - 50, y + 0.5 - 50) > 0.36 * s;
            EXPECT_EQ(outside, 0) << view.toStdString() << " at " << v;
        }
    }
}

TEST(KnobDrawing, PiecesFilledOneByOneLookAsOneFill)
{
    using namespace paint;
    const QPointF c(50, 50);
    // Brushes of partial opacity: a pixel two pieces share would blend twice.
    const QColor half = grey(0.9, 0.5);
    // The colour changes across the whole drawing, so a gradient fitted to each piece's own bounds
    // instead of the full area would show up as a difference.
    const QBrush slant = linearGradient(QRectF(10, 10, 80, 80), {0, 0}, {1, 1}, evenStops({half, rgbF(0, 1, 1, 0.7)}));
    // Each row is a way for pieces to touch or go astray. In the round-capped row a 4-point pen
    // adds 2 points to each dash end while the gap is only 0.5, so neighbours overlap.
    struct Row {
        const char* what;
        QPainterPath path;
        QPen pen;
        double turn;
    } rows[] = {
        // 5 on, 4 off round a ring of 2 pi 29 = 20 x 9 + 2.2: the last dash runs into the first.
        {"a ring whose last dash meets its first", circle(c, 29), dashed(makePen(half, 6), {5, 4}), 0},
        // The illuminated scroll ring: groups form out of order round it.
        {"the illuminated scroll's ring", circle(c, 40), dashed(makePen(half, 10), {4, 3}), 12},
        {"dashes along an open arc, turned", trimmedCircle(c, 28, 0, 0.75, 135), dashed(makePen(slant, 8), {3, 2}),
         33},
        {"round-capped dashes that overlap", circle(c, 25), dashed(makePen(half, 4, Qt::RoundCap), {1, 0.5}), 0},
        {"pieces that cross", [&] {
             // The diagonals meet at (40, 40), and the short line at the left touches neither, so
             // the path has both pieces that must be merged and one that stands alone.
             QPainterPath cross;
             cross.moveTo(10, 10);
             cross.lineTo(70, 70);
             cross.moveTo(70, 10);
             cross.lineTo(10, 70);
             cross.moveTo(10, 40);
             cross.lineTo(20, 40);
             return cross;
         }(), makePen(half, 5), 0},
    };
    for (const Row& r : rows)
        for (const double dpr : {1.0, 2.0}) {
            // Hides the file's own draw inside this loop. Both calls share everything but the
            // stroking function, so a difference in the images can come only from there.
            auto draw = [&](bool pieces) {
                QImage img(QSize(100, 100) * dpr, QImage::Format_ARGB32_Premultiplied);
                // Set before the painter is opened, so the paths keep their 100 x 100 coordinates
                // while the buffer is 200 x 200 at ratio 2.
                img.setDevicePixelRatio(dpr);
                img.fill(Qt::black);
                QPainter p(&img);
                p.setRenderHint(QPainter::Antialiasing);
                p.setTransform(turnAbout(c, r.turn));
                pieces ? strokeEachPiece(p, r.path, r.pen) : strokePath(p, r.path, r.pen);
                return img;
            };
            const QImage whole = draw(false), pieces = draw(true);
            int differ = 0;
            // width and height are in device pixels, so at ratio 2 all 200 x 200 are compared,
            // exactly and with no tolerance.
            for (int y = 0; y < whole.height(); ++y)
                for (int x = 0; x < whole.width(); ++x)
                    differ += whole.pixel(x, y) != pieces.pixel(x, y);
            EXPECT_EQ(differ, 0) << r.what << " at ratio " << dpr;
        }
}
