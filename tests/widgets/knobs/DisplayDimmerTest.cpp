// The display dimmer: what its looks are drawn from, which look a style
// names, its captions, and its faces drawn with real fonts and probed where
// their geometry puts something.
#include "KnobProbe.h"
#include "LiveKnob.h"
#include "paint/Fonts.h"
#include "paint/Pens.h"
#include "paint/TextLayout.h"
#include "support/ViewProbe.h"
#include "widgets/FaceGallery.h"
#include "widgets/PreviewViews.h"
#include "widgets/preview/WidgetPreview.h"
#include "widgets/knobs/DisplayDimmerWidgetView.h"

#include <gtest/gtest.h>
#include <limits>

using namespace kestrune;
using kestrune::test::at;
using kestrune::test::clock;
using kestrune::test::isGrey;
using kestrune::test::luma;
using kestrune::test::Probe;
using kestrune::test::send;

namespace {

// Centre of the default 100 x 100 image. The drag test does not use it: its knob is centred on
// (150, 50), as the points from around() are.
const QPointF kC(50, 50);
using View = DisplayDimmerWidgetView;

// The brightness is written over whatever dimmerInputs() set, so tests can pair a blackout flag
// with a high value and see which of them wins.
FaceInputs dimmer(const char* style, double value, bool isBlackout = false, int target = 0)
{
    FaceInputs in = dimmerInputs(isBlackout, target, QString::fromLatin1(style));
    in.value = value;
    return in;
}

QImage drawDimmer(const FaceInputs& in, QSizeF size = {100, 100})
{
    return test::drawKnobFace(views::DisplayDimmerWidget, in, size);
}

// The point at degrees clockwise from 3 o'clock, 40 points from (150, 50).
QPointF around(double degrees)
{
    // The vertical axis grows downward, so adding the sine makes a growing angle run clockwise: 0
    // gives (190, 50) and 90 gives (150, 90), below the centre.
    const double a = degrees * std::numbers::pi / 180;
    return QPointF(150 + 40 * std::cos(a), 50 + 40 * std::sin(a));
}

} // namespace

// These inputs are what a look receives in place of the raw binding, so the clamping and the
// blackout rule are settled here once and the looks need not repeat them.
TEST(DimmerFaceInputs, BlackoutAtOneOrLessAndWhileTheDisplayIsBlackedOut)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char* what;
        double shown;
        bool isBlackout;
        double faceValue;
        bool blackoutShown;
    };
    // The limit is inclusive: 1 counts as blackout and 1.01 is drawn as it is. Anything at or
    // under the limit becomes 0, values above 100 are clamped to it, and a NaN is treated as
    // blackout rather than passed on.
    for (const Row& r : {Row {"binding 1", 1, false, 0, true}, Row {"binding 0.5", 0.5, false, 0, true},
                         Row {"binding 1.01", 1.01, false, 1.01, false}, Row {"blackout at 80", 80, true, 0, true},
                         Row {"full", 100, false, 100, false}, Row {"over the top", 150, false, 100, false},
                         Row {"below 0", -4, false, 0, true}, Row {"no value", nan, false, 0, true}}) {
        SCOPED_TRACE(r.what);
        const DimmerFaceInputs in = dimmerFaceInputs(r.shown, r.isBlackout, 3, QRectF(0, 0, 300, 100));
        EXPECT_EQ(in.faceValue, r.faceValue);
        EXPECT_EQ(in.blackoutShown, r.blackoutShown);
    }
    // In a wide cell the shorter side decides the size, so 300 x 100 gives 100, a knob radius of
    // 0.35 x 100 = 35 and a centre in the middle of the whole cell.
    const DimmerFaceInputs in = dimmerFaceInputs(100, false, 3, QRectF(0, 0, 300, 100));
    EXPECT_EQ(in.frame.centre, QPointF(150, 50));
    EXPECT_EQ(in.size(), 100);
    EXPECT_EQ(in.knobRadius(), 35);
    EXPECT_EQ(in.targetDisplay, 3);
    // 100 units at 24 degrees make 2400; starting from -135 gives 2265, and taking off six whole
    // turns leaves 105.
    EXPECT_DOUBLE_EQ(in.pointerAngle(), 105) << "2265 degrees: 105 past 12 o'clock";
    // The brand looks count the same 2400 degrees from 12 o'clock instead, without the -135 start,
    // so 240 remain after six turns.
    EXPECT_DOUBLE_EQ(in.brandTurn(), 240);
    EXPECT_DOUBLE_EQ(dimmerFaceInputs(0, true, 0, QRectF(0, 0, 10, 10)).pointerAngle(), -135);
}

// A style passes through two steps: knobSkin() turns the text into a skin, then skinView() turns
// the skin into a drawing function. An unknown style is not an error and ends at the rotary look.
TEST(DimmerSkins, EachStyleGetsItsLookAndEveryOtherTheRotary)
{
    struct Row {
        const char* style;
        KnobSkin skin;
        DimmerLook look;
    };
    // Case is ignored and a leading "type=" is stripped, even when repeated. It is stripped at the
    // start alone: removing it anywhere would turn "djtype=" into the DJ look instead of the
    // default.
    for (const Row& r : {Row {"ROTARY_VL_BLACK", KnobSkin::VellmoreBlack, nullptr},
                         Row {"vl_blue", KnobSkin::VellmoreBlue, nullptr},
                         Row {"rotary_vl_blue", KnobSkin::VellmoreBlue, nullptr},
                         Row {"Bh_Silver", KnobSkin::BrennhaltSilver, nullptr},
                         Row {"type=dj", KnobSkin::DJ, View::djFace}, Row {"type=type=dj", KnobSkin::DJ, View::djFace},
                         Row {"Type=Rotary_DJ", KnobSkin::DJ, View::djFace},
                         Row {"xtype=dj", KnobSkin::Rotary, View::rotaryFace},
                         Row {"djtype=", KnobSkin::Rotary, View::rotaryFace},
                         Row {"vlblue", KnobSkin::Rotary, View::rotaryFace}, Row {"", KnobSkin::Rotary, View::rotaryFace},
                         Row {"rotary", KnobSkin::Rotary, View::rotaryFace},
                         Row {"illuminated", KnobSkin::Illuminated, View::illuminatedFace},
                         Row {"rotary2", KnobSkin::Illuminated, View::illuminatedFace},
                         Row {"classic", KnobSkin::Classic, View::classicFace},
                         Row {"rotary_minimal", KnobSkin::Minimal, View::minimalFace}}) {
        SCOPED_TRACE(r.style);
        EXPECT_EQ(knobSkin(r.style), r.skin);
        // A null look marks a brand skin, whose drawing function is not part of this table. The
        // loop after it checks what skinView() returns for those.
        if (r.look) {
            EXPECT_EQ(View::skinView(knobSkin(r.style)), r.look);
        }
    }
    for (const KnobSkin brand : {KnobSkin::VellmoreBlack, KnobSkin::VellmoreBlue, KnobSkin::BrennhaltBlack,
                                 KnobSkin::BrennhaltSilver})
        EXPECT_EQ(View::skinView(brand), View::rotaryFace) << "the default until its own is registered";
}

// Brand looks are not known to the dimmer itself. They are registered under a name derived from
// the skin, and the dimmer's face finds them there when it draws, so the order of registration and
// drawing matters in this test.
TEST(DimmerSkins, ABrandSkinHooksInByRegisteringItsLook)
{
    // Static, so that the marker below can write to it without a capture; a lambda that captured
    // could not convert to a plain function pointer. It holds the inputs of the marker's latest
    // call, so each check must follow its own draw.
    static DimmerFaceInputs seen;
    const DimmerLook marker = [](QPainter& p, const DimmerFaceInputs& in, FaceContext&) {
        seen = in;
        p.fillRect(in.space, Qt::magenta);
    };
    // A registry of its own keeps the marker out of the shared one, where it would replace a real
    // look for every test that runs later in this process.
    FaceRegistry registry;
    registerDimmerFaces(registry);
    const auto draw = [&](const FaceInputs& in) {
        return test::drawKnobFace(views::DisplayDimmerWidget, in, {120, 100}, {}, 1.0, registry);
    };
    // With nothing registered for the skin, the brand style must match the rotary pixel for pixel.
    // This also shows that the magenta found later comes from the registration and not from the
    // style name.
    EXPECT_EQ(draw(dimmer("vl_black", 60)), draw(dimmer("rotary", 60))) << "not hooked yet";

    ASSERT_TRUE(addDimmerSkinFace(registry, KnobSkin::VellmoreBlack, dimmerLookFace(marker)));
    EXPECT_EQ(dimmerSkinFaceName(KnobSkin::VellmoreBlack), "DisplayDimmerWidgetView.vl_black");
    // Three spellings of one skin must reach the same registered look, so the hook is keyed by the
    // skin and not by the text of the style.
    for (const char* style : {"vl_black", "rotary_vl_black", "TYPE=VL_BLACK"}) {
        // The pixel is near the corner, away from the knob. Since the marker fills the whole space
        // it is given, finding magenta there also shows that it received the full cell.
        EXPECT_EQ(draw(dimmer(style, 60, false, 4)).pixelColor(5, 5), QColor(Qt::magenta)) << style;
        EXPECT_EQ(seen.faceValue, 60);
        EXPECT_EQ(seen.targetDisplay, 4);
        EXPECT_EQ(seen.frame.centre, QPointF(60, 50));
        // 60 x 24 = 1440 degrees, which is exactly four turns, so nothing is left over.
        EXPECT_DOUBLE_EQ(seen.brandTurn(), 0) << "four whole turns";
    }
    // Drawn for its effect on the recorded inputs; the image itself is not needed.
    draw(dimmer("vl_black", 60, true));
    EXPECT_TRUE(seen.blackoutShown);
    // Hooking in one skin must leave the others as they were, so a different brand style still
    // draws without the marker.
    EXPECT_NE(draw(dimmer("bh_silver", 60)).pixelColor(5, 5), QColor(Qt::magenta));
    const FaceEntry* hooked = registry.find(dimmerSkinFaceName(KnobSkin::VellmoreBlack));
    ASSERT_NE(hooked, nullptr);
    EXPECT_EQ(hooked->family, "knobs");
    // A second registration under a taken name is refused and reported by the return value, so two
    // looks cannot silently compete for one skin.
    EXPECT_FALSE(addDimmerSkinFace(registry, KnobSkin::VellmoreBlack, dimmerLookFace(marker))) << "once";
}

TEST(DimmerCaptions, TargetNamesAndTheLabelsWords)
{
    EXPECT_EQ(displayName(0), "Display");
    EXPECT_EQ(displayName(3), "Disp 3");
    EXPECT_EQ(displayName(4), "Disp 4");

    struct Row {
        bool off;
        double s;
        const char* title;
        double titleSize;
        const char* subtitle;
    };
    // The title is 0.12 of the size, except for the spelled-out blackout word at 0.095: 0.095 x 90
    // = 8.55 against 0.12 x 89 = 10.68. At 89.9 the short word still applies, so the size is not
    // rounded before the comparison.
    for (const Row& r : {Row {false, 90, "Disp 4", 10.8, "Dimmer"}, Row {false, 60, "Disp 4", 7.2, "Dimmer"},
                         Row {true, 90, "BlackOut", 8.55, "Disp 4"}, Row {true, 89.9, "B/O", 10.788, "Disp 4"},
                         Row {true, 89, "B/O", 10.68, "Disp 4"}}) {
        SCOPED_TRACE(r.s);
        const DimmerLabel label = dimmerLabel(r.off, r.s, 4);
        EXPECT_EQ(label.title, r.title);
        EXPECT_DOUBLE_EQ(label.titleSize, r.titleSize);
        EXPECT_EQ(label.subtitle, r.subtitle);
        EXPECT_DOUBLE_EQ(label.subtitleSize, 0.08 * r.s);
    }
    EXPECT_EQ(dimmerLabel(false, 120, 0).title, "Display");
    EXPECT_EQ(dimmerLabel(true, 120, 0).subtitle, "Display");

    // The label's rows in a look's colours, with the shadow of the look.
    const KnobCaption rows = View::illuminatedLabel(true, 90, 0, Qt::red, Qt::blue);
    // Checked fatally, because the rows are indexed right after it and a shorter caption would be
    // read past its end.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].color, QColor(Qt::red));
    EXPECT_EQ(rows[1].color, QColor(Qt::blue));
    // The label's shadow is tied to the state, not to the title colour passed in: with the same
    // two colours it is reddish under blackout and nearly opaque black otherwise.
    EXPECT_GT(rows[0].shadow->color.red(), 200) << "red under blackout";
    EXPECT_EQ(rows[0].shadow->radius, 3);
    EXPECT_EQ(View::illuminatedLabel(false, 90, 0, Qt::red, Qt::blue)[0].shadow->color, paint::grey(0, 0.8));
}

// Each look has its own pair of factors for the long and the short word, and the shorter word
// takes the larger one. The rotary has 0.08 x 90 = 7.2 against 0.11 x 89 = 9.79, the DJ plate
// 0.075 and 0.09.
TEST(DimmerCaptions, EachBadgesWordAndItsSize)
{
    struct Row {
        const char* look;
        DimmerBadgeSizes sizes;
        double spelledOut, shortened;  // at s = 90 and s = 89
    };
    for (const Row& r : {Row {"rotary", View::kRotaryBadgeWord, 7.2, 9.79},
                         Row {"illuminated", View::kIlluminatedBadgeWord, 7.2, 9.79},
                         Row {"classic", View::kClassicBadgeWord, 6.75, 8.9},
                         Row {"minimal", View::kMinimalBadgeWord, 6.75, 8.9}, Row {"dj", View::kDJBadgeWord, 6.75, 8.01}}) {
        SCOPED_TRACE(r.look);
        const DimmerBadgeWord full = dimmerBadgeWord(90, r.sizes), shortened = dimmerBadgeWord(89, r.sizes);
        EXPECT_EQ(full.text, "BLACKOUT");
        EXPECT_DOUBLE_EQ(full.size, r.spelledOut);
        EXPECT_EQ(shortened.text, "B/O");
        EXPECT_DOUBLE_EQ(shortened.size, r.shortened);
    }
    EXPECT_EQ(dimmerBadgeWord(89.9, View::kRotaryBadgeWord).text, "B/O");

    // The disc badges put the symbol over the word; the DJ plate the target.
    const KnobCaption illuminated = View::illuminatedBlackoutLabel(90);
    ASSERT_EQ(illuminated.size(), 2u);
    EXPECT_TRUE(illuminated[0].symbol);
    EXPECT_EQ(illuminated[0].text, "display.slash");
    EXPECT_DOUBLE_EQ(paint::fontSize(illuminated[0].font), 9.9);
    // On the DJ plate the target comes first and the word second, with the target in capitals. The
    // word still sits at index 1, as on the disc badges, which the fitting test below relies on.
    EXPECT_EQ(View::djBlackoutLabel(90, 0)[0].text, "DISPLAY");
    EXPECT_EQ(View::djBlackoutLabel(90, 2)[0].text, "DISP 2");
    EXPECT_EQ(View::djBlackoutLabel(60, 2)[1].text, "B/O");
}

// Installed fonts differ in width, so the fitted size is checked as a range and not as a number:
// no larger than the nominal size and no smaller than half of it, while the measured word stays
// within its disc.
TEST(DimmerCaptions, BlackoutFitsItsDiscWithRealFonts)
{
    struct Row {
        const char* look;
        KnobCaption rows;
        double width;  // the disc's or plate's
        double nominal;
    };
    // The widths are fractions of the 90-point size: 0.46 x 90 = 41.4 for two of the discs, and
    // 0.44 x 90 = 39.6 for the other badges.
    for (const Row& r : {Row {"illuminated", View::illuminatedBlackoutLabel(90), 41.4, 7.2},
                         Row {"rotary", View::rotaryBlackoutLabel(90), 41.4, 7.2},
                         Row {"classic", View::classicBlackoutLabel(90), 39.6, 6.75},
                         Row {"minimal", View::minimalBlackoutLabel(90), 39.6, 6.75},
                         Row {"dj", View::djBlackoutLabel(90, 3), 39.6, 6.75}}) {
        SCOPED_TRACE(r.look);
        const KnobCaptionRow& word = r.rows[1];
        EXPECT_EQ(word.text, "BLACKOUT") << "shrunk, never cut";
        EXPECT_LE(paint::textWidth(word.font, word.text), r.width);
        EXPECT_LE(paint::fontSize(word.font), r.nominal);
        EXPECT_GE(paint::fontSize(word.font), r.nominal / 2);
    }
    // A short word is left at its size.
    EXPECT_DOUBLE_EQ(paint::fontSize(View::illuminatedBlackoutLabel(89)[1].font), 9.79);
}

TEST(DimmerFaces, RegisteredForTheGridAndTheGallery)
{
    const FaceEntry* e = FaceRegistry::shared().find(views::DisplayDimmerWidget);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->family, "knobs");
    EXPECT_EQ(e->previewSizes, (std::vector<QSizeF> {{120, 120}, {300, 100}, {60, 60}}));
    bool blackout = false;
    // Accumulates over the samples: at least one must be blacked out, or the gallery would never
    // show a badge.
    for (const FaceInputs& in : e->samples)
        blackout = blackout || in.isBlackout;
    EXPECT_TRUE(blackout);
    for (const char* look : {"illuminated", "classic", "minimal", "dj"}) {
        // The other looks have gallery entries of their own, named after the view with a dot and
        // the look. Their sizes must equal the main entry's so that the sheets can be compared
        // side by side.
        const FaceEntry* sheet = FaceRegistry::shared().find(views::DisplayDimmerWidget + u'.' + QLatin1String(look));
        ASSERT_NE(sheet, nullptr) << look;
        EXPECT_EQ(sheet->previewSizes, e->previewSizes);
    }
    // The grid's inputs: full brightness, a style from the address.
    EXPECT_FALSE(renderFace(FaceRegistry::shared(), views::DisplayDimmerWidget, dimmer("rotary_classic", 100, false, 2),
                            {120, 120})
                     .isNull());
}

TEST(DimmerFaces, TheGridShowsEachAddressesLookAtFullBrightness)
{
    const auto cyan = [](QColor c) { return c.blue() > 180 && c.green() > 130 && c.red() < 140; };
    const auto aquaLit = [](QColor c) { return c.green() > 180 && c.blue() > 160 && c.red() < 110; };
    // Degrees covered by one point of arc at radius 40, about 1.43. It turns dash positions, which
    // are measured along the arc, into angles for the probe.
    const double perPoint = 180 / (40 * std::numbers::pi);
    struct Row {
        const char* url;
        Probe full;  // lit where only a high value lights it
    };
    // The classic ring starts at 180 degrees, so 280 further on is 460, or 100 on the clock. The
    // last dash runs from 182 to 186 points of an arc about 188.5 long, so a value of 90 would
    // leave it unlit.
    for (const Row& r : {Row {"sys://dimmer?target=2&type=classic", {"cyan 280 degrees on", clock(kC, 39, 100), cyan}},
                         Row {"sys://knob/dimmer?type=rotary2",
                              {"the last dash lit", clock(kC, 40, 225 + 184 * perPoint), aquaLit}}}) {
        SCOPED_TRACE(r.url);
        ButtonConfig pad;
        pad.actionURL = QString::fromLatin1(r.url);
        const std::optional<PreviewSpec> spec = cellPreview(pad);
        // Fatal, since the preview is dereferenced on the next lines and an address without one
        // would give an empty optional.
        ASSERT_TRUE(spec);
        ASSERT_EQ(spec->view, views::DisplayDimmerWidget);
        test::expectProbes(spec->view, spec->inputs, {r.full});
    }
}

TEST(DimmerFaces, RotaryFullRingAndTheDialsDot)
{
    const auto orange = [](QColor c) { return c.red() > 140 && c.blue() < 60 && c.red() > c.blue() + 100; };
    // 100 x 24 = 2400 degrees leaves 240, and 25 points out at that angle is 21.7 left of the
    // centre and 12.5 below it. The probe at 355 degrees shows that the ring closes completely
    // instead of stopping short.
    test::expectProbes(views::DisplayDimmerWidget, dimmer("rotary", 100),
                       {{"the ring at 10 degrees", clock(kC, 40, 10), orange},
                        {"the ring at 180 degrees", clock(kC, 40, 180), orange},
                        {"the ring just before 12 o'clock", clock(kC, 40, 355), orange},
                        {"the dot at 240 degrees", {28.3, 62.5}, [](QColor c) { return luma(c) < 18; }}});
}

TEST(DimmerFaces, ClassicCyanHalfCircleFromSixOClock)
{
    const auto cyan = [](QColor c) { return c.blue() > 180 && c.green() > 130 && c.red() < 140; };
    // The ring follows the share of the range while the dot follows the turn. Half the range is
    // 180 degrees clockwise from 6 o'clock, so 9 o'clock is lit and 3 o'clock is not.
    test::expectProbes(views::DisplayDimmerWidget, dimmer("classic", 50),
                       {{"cyan at 270 degrees", clock(kC, 39, 270), cyan},
                        {"no cyan at 90 degrees", clock(kC, 39, 90), [](QColor c) { return c.blue() < 100; }},
                        // 50 is 1200 degrees from -135: at -15, on the cap.
                        {"the dot at -15 degrees", clock(kC, 26.25, -15), cyan}});
}

TEST(DimmerFaces, MinimalAtZeroShowsTheWholeTrackAndNoArc)
{
    const auto track = [](QColor c) { return isGrey(c, 14) && std::abs(luma(c) - 51) < 16; };
    std::vector<Probe> probes;
    // The track covers 270 degrees, from 225 through noon to 135. The last probe stops one degree
    // short so that it stays on the track, and the later one at 180 lies in the middle of the
    // opening.
    for (const double a : {225.0, 300.0, 0.0, 60.0, 134.0})
        probes.push_back({"the bare track", clock(kC, 40, a), track});
    probes.push_back({"nothing in the gap", clock(kC, 40, 180), [](QColor c) { return luma(c) < 30; }});
    test::expectProbes(views::DisplayDimmerWidget, dimmer("minimal", 0), probes);
}

TEST(DimmerFaces, IlluminatedHalfLitToNoonPointerStraightUp)
{
    const auto lit = [](QColor c) { return c.green() > 180 && c.blue() > 160 && c.red() < 110; };
    // Dashes of 4 points every 7 from 225 degrees, 40 points out: the 14th
    // (91 to 95 points along) is cut at 12 o'clock, the 15th is unlit.
    const double perPoint = 180 / (40 * std::numbers::pi);
    // Half of the 270-degree sweep is 135 degrees, or about 94.2 points, which ends at noon. The
    // pointer follows that same sweep, so 50 points straight up, unlike the classic dot, which has
    // made several turns by then.
    test::expectProbes(views::DisplayDimmerWidget, dimmer("rotary2", 50),
                       {{"the first dash", clock(kC, 40, 225 + 2 * perPoint), lit},
                        {"the last lit dash", clock(kC, 40, 225 + 92.5 * perPoint), lit},
                        {"the next dash unlit", clock(kC, 40, 225 + 100 * perPoint),
                         [](QColor c) { return isGrey(c, 20) && luma(c) < 80; }},
                        {"the pointer straight up", clock(kC, 18, 0), lit},
                        {"no pointer to the right", clock(kC, 18, 60), [](QColor c) { return luma(c) < 90; }}});
}

TEST(DimmerFaces, DJLightsSixteenSegmentsAtHalfAndTheFirstWithoutGlowInBlackout)
{
    std::vector<Probe> probes;
    // Thirty segments, 12 degrees apart, start at 6 o'clock. Half of them is 15, and the segment
    // with index 15 is lit too, which makes sixteen. At 0 the same rule leaves segment 0 lit.
    for (int i = 0; i < 30; ++i) {
        const bool lit = i <= 15;
        static const char* names[] = {"unlit segment", "lit segment"};
        // The flag is captured by value because the probes run after the loop, when the variable
        // of this pass no longer exists.
        probes.push_back({names[lit], clock(kC, 42, 180 + 12 * i), [lit](QColor c) {
                              return lit ? c.red() > 200 && c.green() < 110 : isGrey(c, 4) && luma(c) < 60;
                          }});
    }
    test::expectProbes(views::DisplayDimmerWidget, dimmer("dj", 50), probes);

    // Between segments 0 and 29 only a glow could show.
    const QPointF gap = clock(kC, 42, 174);
    const QImage off = drawDimmer(dimmer("dj", 80, true));
    EXPECT_GT(at(off, clock(kC, 42, 180)).red(), 200) << "segment 0 stays lit";
    // The same spot is compared between the two states, so the glow is measured against the
    // plate's own colour and not against an assumed black.
    EXPECT_GT(at(drawDimmer(dimmer("dj", 50)), gap).red(), at(off, gap).red() + 25) << "without the glow it has when on";
    EXPECT_TRUE(isGrey(at(off, clock(kC, 42, 192)), 4)) << "and only segment 0";
}

TEST(DimmerFaces, EveryBlackoutBadgeShowsItsColourClearOfItsWords)
{
    struct Row {
        const char* style;
        QPointF where;  // on the disc or plate, off the words
        QColor colour;
        int tolerance;
    };
    // The probes sit on the badge but beside its text. At size 100 a disc 46 points wide reaches
    // 23 from the centre, so 19 below it is still inside; the DJ point is near the left end of its
    // plate.
    for (const Row& r : {Row {"rotary", {50, 69}, QColor(4, 4, 4), 12},
                         Row {"rotary2", {50, 69}, QColor(34, 6, 8), 14},
                         Row {"classic", {50, 68}, QColor(56, 7, 7), 16},
                         Row {"minimal", {50, 68}, QColor(242, 26, 77), 14},
                         Row {"dj", {31, 41}, QColor(227, 18, 36), 18}}) {
        SCOPED_TRACE(r.style);
        for (const bool isBlackout : {true, false}) {
            // A value of 1 or less shows the blackout look as well.
            const FaceInputs in = dimmer(r.style, isBlackout ? 100 : 0.5, isBlackout, 3);
            const QImage alone = drawDimmer(in), wide = drawDimmer(in, {300, 100});
            EXPECT_TRUE(test::near(at(alone, r.where), r.colour, r.tolerance)) << at(alone, r.where).name().toStdString();
            // A 100-point knob in a 300-point cell starts 100 points from the left, so the same
            // spot is found by that shift, and the two colours must agree exactly.
            EXPECT_EQ(at(wide, r.where + QPointF(100, 0)), at(alone, r.where)) << "centred in 300 x 100";
        }
        // The same spot at full brightness must not have the badge's colour; otherwise the check
        // above could be passing on the dial underneath.
        EXPECT_FALSE(test::near(at(drawDimmer(dimmer(r.style, 100, false, 3)), r.where), r.colour, r.tolerance))
            << "no badge when on";
    }
}

TEST(DimmerFaces, NoSizeDrawsNothingAndNoValueBreaksThem)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (const char* style : {"rotary", "rotary2", "classic", "minimal", "dj", "vl_black", "bh_silver"}) {
        SCOPED_TRACE(style);
        // Empty, negative and NaN sizes are tried separately, because comparisons with NaN are
        // false and a test such as width <= 0 does not catch it.
        for (const QRectF r : {QRectF(10, 10, 0, 0), QRectF(10, 10, -20, 30), QRectF(10, 10, nan, nan)}) {
            const QImage img = test::drawKnobFace(views::DisplayDimmerWidget, dimmer(style, 70, true), {40, 40}, r);
            QImage black(img.size(), img.format());
            black.fill(Qt::black);
            // The whole image must still be the black background, so even a stray pixel outside
            // the rectangle would fail.
            EXPECT_EQ(img, black) << r.width() << " x " << r.height();
        }
        // Covers values that have no integer equivalent as well as ones merely outside 0 to 100.
        // Just the existence of an image is asked for, not what it looks like.
        for (const double v : {nan, inf, -inf, 1e300, -5.0, 150.0})
            EXPECT_FALSE(drawDimmer(dimmer(style, v)).isNull()) << v;
        for (const int target : {-1, 7, std::numeric_limits<int>::min()})
            EXPECT_FALSE(drawDimmer(dimmer(style, 70, true, target), {120, 120}).isNull()) << target;
        // At 2 points, lengths scaled from the size fall well below a point, fonts included, and
        // the face must still come out.
        EXPECT_FALSE(drawDimmer(dimmer(style, 70, true), {2, 2}).isNull()) << "a 2-point dimmer";
    }
}

// The drag works from the bound value of 80, while the face is drawn from the blackout value of 0.
// Starting from the drawn value instead would make the quarter turn below end at 3.75.
TEST(DimmerKnob, TurnsFromTheBindingWhileBlackedOutButDrawsTheBlackout)
{
    test::LiveDimmer knob(80, true);
    const QImage still = test::render(*knob.host);
    send(*knob.host, QEvent::MouseButtonPress, around(0));
    // Five degrees at radius 40 is about 3.5 points of travel, enough to begin the drag. The knob
    // then takes this position as its starting angle.
    send(*knob.host, QEvent::MouseMove, around(5));
    EXPECT_TRUE(knob.host->drag().isDragging()) << "3 points from the press it begins";
    EXPECT_TRUE(knob.changes.empty()) << "the first event only starts it";
    send(*knob.host, QEvent::MouseMove, around(95));
    ASSERT_EQ(knob.changes.size(), 1u);
    // The turn is measured from 5 to 95 degrees, so 90 / 24 = 3.75 is added. Counting from the
    // press at 0 would give 95 / 24, or about 3.96.
    EXPECT_NEAR(knob.changes[0], 83.75, 1e-9) << "a quarter turn on from 80";
    EXPECT_EQ(test::render(*knob.host), still) << "the blacked-out display still draws 0";
    // Changes are reported during the drag, but nothing is written until the button is released,
    // and then once, with the final value.
    EXPECT_TRUE(knob.writes.empty());
    send(*knob.host, QEvent::MouseButtonRelease, around(95));
    EXPECT_EQ(knob.writes, std::vector<double> {83.75});

    // Shown again once the display is back.
    knob.host->setInputs(dimmerInputs(false, 2, QStringLiteral("rotary")));
    EXPECT_NE(test::render(*knob.host), still);
}
