// The Vellmore and Brennhalt knob faces: the master knob's theme rules,
// the sizes that stop scaling, and the faces drawn with real fonts and
// probed where their geometry puts something.
#include "KnobProbe.h"
#include "model/ButtonConfig.h"
#include "paint/Fonts.h"
#include "paint/Pens.h"
#include "paint/TextLayout.h"
#include "widgets/PreviewViews.h"
#include "widgets/knobs/BrandKnobDrawing.h"
#include "widgets/knobs/DisplayDimmerWidgetView.h"
#include "widgets/knobs/MachinedMasterKnobView.h"
#include "widgets/knobs/ScrollEncoderFaces.h"
#include "widgets/meters/brennhalt/BrennhaltFront.h"
#include "widgets/preview/WidgetPreview.h"

#include <gtest/gtest.h>
#include <limits>

using namespace kestrune;
using kestrune::test::at;
using kestrune::test::clock;
using kestrune::test::luma;
using kestrune::test::Probe;

namespace {

// Centre of the 100 x 100 image that the probes below assume when no size is passed. Drawing at
// another size moves the centre, so those tests work out their own point from the size.
const QPointF kC(50, 50);

// Inputs for the master knob, whose look is chosen by the theme. The dimmer and scroll helpers
// below set a style instead, so a look name put in the wrong field would not select anything here.
FaceInputs master(const char* theme, double value, const char* label = "Volume")
{
    FaceInputs in;
    in.theme = QLatin1String(theme);
    in.value = value;
    in.label = QLatin1String(label);
    return in;
}

// The value is set after dimmerInputs() has filled the rest, so the caller's brightness replaces
// whatever it put there. A blackout flag and a high value can therefore be combined, which the
// blackout tests rely on.
FaceInputs dimmer(const char* style, double value, bool isBlackout = false, int target = 0)
{
    FaceInputs in = dimmerInputs(isBlackout, target, QLatin1String(style));
    in.value = value;
    return in;
}

// The pose travels in the same value field that carries brightness or volume for the other knobs.
// The remaining fields are fixed because these tests vary just the look, the pose and the axis.
FaceInputs scroll(const char* style, double pose, const char* axis = "y")
{
    FaceInputs in;
    in.value = pose;
    in.axis = QLatin1String(axis);
    in.direction = QStringLiteral("cw_plus");
    in.dpi = 1;
    in.style = QLatin1String(style);
    return in;
}

// The accents' hues; where the knob's shadow falls on them they are dim.
bool green(QColor c) { return c.green() > 80 && c.green() > c.red() + 60 && c.green() > c.blue() + 40; }
// Tests the lead of blue over the other two channels more than its brightness, so a dimmed accent
// still passes while any grey, with its channels equal, fails.
bool blue(QColor c) { return c.blue() > 80 && c.blue() > c.red() + 50 && c.blue() > c.green() + 20; }
// Used mostly negated, to show that a spot carries neither accent. Checking both hues means that
// an arc drawn in the wrong palette cannot pass for an absent one.
bool lit(QColor c) { return green(c) || blue(c); }

} // namespace

// Pins the precedence between the name parts. A silver name goes to the Brennhalt face even with a
// vl prefix, an unknown or empty name falls back to the machined one, and matching is
// case-sensitive, so BH_BLACK falls back too.
TEST(MasterKnobThemes, EachThemeChoosesItsFace)
{
    struct Row {
        const char* theme;
        MasterKnobFace face;
        bool silver;  // the Brennhalt finish
        bool blue;    // the machined look
    };
    for (const Row& r : {Row {"bh_black", MasterKnobFace::Brennhalt, false, false},
                         Row {"bh", MasterKnobFace::Brennhalt, false, false},
                         Row {"bh_silver", MasterKnobFace::Brennhalt, true, false},
                         Row {"silver", MasterKnobFace::Brennhalt, true, false},
                         Row {"vl_silver", MasterKnobFace::Brennhalt, true, false},
                         Row {"vl_blue", MasterKnobFace::Machined, false, true},
                         Row {"vl_black", MasterKnobFace::Machined, false, false},
                         Row {"", MasterKnobFace::Machined, false, false},
                         Row {"machined", MasterKnobFace::Machined, false, false},
                         Row {"BH_BLACK", MasterKnobFace::Machined, false, false}}) {
        SCOPED_TRACE(r.theme);
        EXPECT_EQ(masterKnobFace(r.theme), r.face);
        // The silver flag matters just for the Brennhalt face and the blue flag just for the
        // machined one. The other column of a row is left unchecked, so its false says nothing
        // about what that predicate returns.
        if (r.face == MasterKnobFace::Brennhalt)
            EXPECT_EQ(isSilverTheme(r.theme), r.silver);
        else
            EXPECT_EQ(isMachinedBlueTheme(r.theme), r.blue);
    }
    EXPECT_FALSE(isBrennhaltBlackTheme("bh_silver"));
    EXPECT_TRUE(isBrennhaltBlackTheme("bh_black_silver")) << "bh_black wins over silver";
    // An empty label gets the same caption as an explicit "vol", so a knob with no label still has
    // a word on it.
    EXPECT_EQ(masterKnobCaption(""), "VOL");
    EXPECT_EQ(masterKnobCaption("vol"), "VOL");
    // The %1 and the tag come through as plain characters: a label is neither a format string nor
    // rich text.
    EXPECT_EQ(masterKnobCaption("Main <b>%1"), "MAIN <B>%1") << "verbatim, only in capitals";
}

// Each length is checked at or on both sides of the size where its minimum takes over, so a
// changed factor or a changed minimum shows up as a failure at a known size.
TEST(BrandKnobSizes, WhereLengthsStopScaling)
{
    using Master = BrennhaltMasterEncoderView;
    // Under 40 points there is no caption at all, which is why the result has to be tested before
    // it is dereferenced. At 40 the size is held at 4.5: scaling 11.5 at 200 points down in
    // proportion would give 2.3.
    EXPECT_FALSE(Master::captionSize(39));
    EXPECT_EQ(Master::captionSize(40), 4.5);
    EXPECT_DOUBLE_EQ(*Master::captionSize(200), 11.5);
    // This face rounds to the nearest whole number, so 49.6 reads 50, and it keeps the minus sign.
    // The machined cap drops the fraction instead, as its own test shows with 70.9 reading 70.
    EXPECT_EQ((Master {49.6, 0, false, {}, false, false, {}}).valueText(), "50");
    EXPECT_EQ((Master {-3, 0, false, {}, false, false, {}}).valueText(), "-3");
    EXPECT_EQ((Master {100, 0, false, {}, false, false, {}}).valueText(), "100");

    using Dimmer = DisplayDimmerWidgetView;
    struct Row {
        double d;
        const char* word;
        double wordSize, nameSize;
    };
    // The wording changes at 90 points, and the factor with it: the long word takes 0.14 x 90 =
    // 12.6 and the short one 0.18 x 89 = 16.02. The name row stays at 0.08 of the size on both
    // sides.
    for (const Row& r : {Row {90, "BLACKOUT", 12.6, 7.2}, Row {89, "B/O", 16.02, 7.12}}) {
        const KnobCaption rows = Dimmer::brennhaltBlackoutLabel(false, 2, r.d);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].text, r.word);
        EXPECT_DOUBLE_EQ(paint::fontSize(rows[0].font), r.wordSize);
        EXPECT_EQ(rows[1].text, "DISP 2");
        EXPECT_DOUBLE_EQ(paint::fontSize(rows[1].font), r.nameSize);
    }
    // Target 0 has no number to show and gets the bare word, while a numbered target gets the
    // shortened word and its number.
    EXPECT_EQ(Dimmer::brennhaltLabel(0, true, 100)[0].text, "Display");
    EXPECT_EQ(Dimmer::brennhaltLabel(4, true, 100)[0].text, "Disp 4");

    // 75 is where the groove's growth meets its minimum, since 0.016 x 75 = 1.2; one point more
    // must already be wider. The dot meets its own at 78.125, as 0.032 x 78.125 = 2.5.
    EXPECT_EQ(Dimmer::gripGrooveWidth(75), 1.2);
    EXPECT_GT(Dimmer::gripGrooveWidth(76), 1.2);
    EXPECT_EQ(Dimmer::gripDotDiameter(78.125), 2.5);
    EXPECT_GT(Dimmer::gripDotDiameter(79), 2.5);
    // Half of the width at 100 would be 2, so the 3 at size 50 is the minimum and not a scaled
    // length.
    EXPECT_EQ(ScrollEncoderWidgetView::vellmoreRingWidth(50), 3);
    EXPECT_EQ(ScrollEncoderWidgetView::vellmoreRingWidth(100), 4);
    EXPECT_EQ(MachinedMasterKnobView::valueTextSize(40), 10);
    EXPECT_EQ(MachinedMasterKnobView::captionTextSize(100), 6);

    // The ticks keep 1.5 points of width; their length and place scale.
    for (const double L : {40.0, 90.0, 300.0}) {
        // At L = 40 the tick is 2 points long with its middle 3.2 from the top; at 300 it is 15
        // long and 24 down. A middle at 0.08 of the side lies 0.42 of it from the centre, which is
        // the radius the ring tests probe.
        const QRectF tick = brennhaltKnobTick(0, L).boundingRect();
        EXPECT_DOUBLE_EQ(tick.width(), 1.5) << L;
        EXPECT_NEAR(tick.height(), 0.05 * L, 1e-9);
        EXPECT_NEAR(tick.center().y(), 0.08 * L, 1e-9);
        // Tick 3 is a quarter turn from tick 0, so each step is 30 degrees. Its height is then the
        // fixed thickness, and the tolerance absorbs the rounding of the rotation.
        EXPECT_NEAR(brennhaltKnobTick(3, L).boundingRect().height(), 1.5, 1e-9) << "tick 3 lies across";
    }
}

// With digits of equal width, a number keeps its width while its digits change, so a value drawn
// about a centre does not shift sideways as the knob turns.
TEST(BrandKnobSizes, DejaVuSerifBoldDigitsHaveOneWidth)
{
    const QFont serif = paint::font(paint::FontDesign::Serif, 28, paint::FontWeight::Bold);
    // QFontInfo reports the font that was really resolved, whereas QFont repeats the one asked
    // for. Without this check the widths below could be those of a substitute.
    EXPECT_TRUE(QFontInfo(serif).family().contains("DejaVu Serif")) << QFontInfo(serif).family().toStdString();
    const double zero = paint::textWidth(serif, "0");
    for (char digit = '1'; digit <= '9'; ++digit)
        EXPECT_DOUBLE_EQ(paint::textWidth(serif, QString(QChar(digit))), zero) << digit;
}

// The pointer turns 24 degrees per unit, so 50 is 1200 degrees: three whole turns and 120, which
// is 4 o'clock. At 0 it stands at noon, so the pair of values proves both the start and the rate.
TEST(MachinedMasterKnob, ArcsPointerAndPlate)
{
    const QPointF westOfCentre(4, 50);
    for (const char* theme : {"vl_black", "vl_blue"}) {
        const auto accent = std::string(theme) == "vl_blue" ? blue : green;
        test::expectProbes(views::MachinedMasterKnob, master(theme, 50),
                           {{"sharp arc at 3 o'clock", clock(kC, 35.7, 90), accent},
                            {"no arc at 9 o'clock", clock(kC, 35.7, 270), [](QColor c) { return !lit(c); }},
                            {"pointer at 4 o'clock", clock(kC, 28, 120), accent},
                            {"no pointer at noon", clock(kC, 28, 0), [](QColor c) { return !lit(c); }},
                            {"plate", westOfCentre, [](QColor c) { return !test::isBlack(c) && c.blue() >= c.red(); }}});
        // The empty arc and the pointer are probed together at 0, because a face that drew nothing
        // would satisfy the first probe alone.
        test::expectProbes(views::MachinedMasterKnob, master(theme, 0),
                           {{"no arcs", clock(kC, 35.7, 90), [](QColor c) { return !lit(c); }},
                            {"pointer at noon", clock(kC, 28, 0), accent}});
    }
    // At 300 x 100 the plate reaches both ends.
    const QImage wide = test::drawKnobFace(views::MachinedMasterKnob, master("vl_black", 50), {300, 100});
    // The left, right and top edges are probed. A plate kept to a centred 100 x 100 square would
    // leave the two ends black.
    for (const QPointF end : {QPointF(4, 50), QPointF(296, 50), QPointF(150, 3)})
        EXPECT_FALSE(test::isBlack(at(wide, end))) << end.x();
}

TEST(MachinedMasterKnob, ValueAndCaptionOnTheCap)
{
    // Row 0 is the value and row 1 the caption, laid out for a 100-point knob. The tests read
    // text, font and colour directly, with no drawing.
    const auto rows = [](double v, const char* label, bool blueLook) {
        return MachinedMasterKnobView::machinedText(v, label, MachinedKnobPalette::of(blueLook), 100);
    };
    // The fraction is cut toward zero, so 70.9 gives 70 and -0.5 gives 0 without a stray minus
    // sign.
    EXPECT_EQ(rows(70.9, "", false)[0].text, "70");
    EXPECT_EQ(rows(-0.5, "vol", false)[0].text, "0");
    // Converting a NaN to an integer is undefined in C++, so it has to be caught before the
    // conversion; it reads as 0.
    EXPECT_EQ(rows(std::numeric_limits<double>::quiet_NaN(), "x", false)[0].text, "0");
    EXPECT_EQ(rows(70, "", true)[1].text, "VOL");
    // The blue look prints dark ink, while the black look writes in its green accent. Sharing one
    // colour between the looks would break one of these two checks.
    EXPECT_EQ(rows(70, "", true)[0].color, paint::rgbF(0.02, 0.06, 0.14));
    EXPECT_EQ(rows(70, "", false)[0].color, paint::rgbF(0, 0.98, 0.22));
    // A long label is fitted into the cap, not cut by its edge.
    const KnobCaption longLabel = rows(70, "Main studio monitors", false);
    EXPECT_LE(paint::textWidth(longLabel[1].font, longLabel[1].text), 2 * 24.5);
}

TEST(BrennhaltMasterKnob, TheIndexRingTurnsWithTheValue)
{
    // Brennhalt black: light ticks on the dark dial; silver: dark on light.
    for (const char* theme : {"bh_black", "bh_silver"}) {
        const bool silver = isSilverTheme(theme);
        for (const QSizeF size : {QSizeF(100, 100), QSizeF(300, 100)}) {
            // The diameter comes from the same geometry the face uses, so the probe radius follows
            // the dial at both sizes and does not have to be retuned when the layout changes.
            const double d = BrennhaltFrontGeometry::of(size).faceDiameter;
            const QPointF c(size.width() / 2, size.height() / 2);
            // 70 turns tick 0 to 240 degrees, 70.625 to 255: 15 degrees off the first ring.
            for (const auto& [value, tick, gap] : {std::tuple {70.0, 240.0, 255.0}, {70.625, 255.0, 240.0}}) {
                // The two values swap the roles of the probed angles. A ring that did not turn
                // could satisfy one of them but never both.
                const QImage img = test::drawKnobFace(views::MachinedMasterKnob, master(theme, value), size);
                const int onTick = luma(at(img, clock(c, 0.42 * d, tick)));
                const int offTick = luma(at(img, clock(c, 0.42 * d, gap)));
                // The subtraction is reversed for the silver finish, where the tick is the darker
                // one. Requiring a difference of 40 rather than fixed brightnesses leaves room for
                // shading across the dial.
                EXPECT_GT(silver ? offTick - onTick : onTick - offTick, 40)
                    << theme << " " << value << " at " << size.width() << " x " << size.height();
            }
        }
    }
}

TEST(VellmoreDimmer, RingGripDotAndBlackout)
{
    for (const char* style : {"vl_black", "rotary_vl_blue"}) {
        const auto accent = std::string(style) == "vl_black" ? green : blue;
        const auto notLit = [](QColor c) { return !lit(c); };
        // The dot's position is 29.8 points from the centre at 120 degrees: 29.8 x sin 120 = 25.8
        // to the right and half of 29.8 = 14.9 down. At 24 degrees per unit, 50 ends there after
        // three whole turns.
        test::expectProbes(views::DisplayDimmerWidget, dimmer(style, 50),
                           {{"ring at 3 o'clock", clock(kC, 35.7, 90), accent},
                            {"no ring at 9 o'clock", clock(kC, 35.7, 270), notLit},
                            {"dot at 4 o'clock", {75.8, 64.9}, [](QColor c) { return luma(c) > 200; }}});
        // The brightness of 80 is ignored under blackout. It would otherwise put the dot at 80 x
        // 24 = 1920 degrees, or 120 past noon, and light the ring.
        test::expectProbes(views::DisplayDimmerWidget, dimmer(style, 80, true),
                           {{"no ring", clock(kC, 35.7, 90), notLit},
                            {"red dot at noon", {50, 20.25},
                             [](QColor c) { return c.red() > 180 && c.red() > c.green() + 80; }}});
    }
}

TEST(VellmoreDimmer, CaptionRows)
{
    using View = DisplayDimmerWidgetView;
    // 89.9 must not round up to the long word. The short one takes 0.1 of the size, giving 8.99,
    // and the spelled-out one 0.075 x 90 = 6.75, so the text gets smaller as the knob crosses 90.
    const KnobCaption off = View::vellmoreBlackoutLabel(89.9, 0);
    EXPECT_EQ(off[0].text, "B/O");
    EXPECT_DOUBLE_EQ(paint::fontSize(off[0].font), 8.99);
    EXPECT_EQ(off[1].text, "DISPLAY");
    const KnobCaption spelled = View::vellmoreBlackoutLabel(90, 2);
    EXPECT_EQ(spelled[0].text, "BLACKOUT");
    EXPECT_DOUBLE_EQ(paint::fontSize(spelled[0].font), 6.75);
    EXPECT_EQ(spelled[1].text, "DISP 2");

    const QColor ink = paint::rgbF(0, 0.98, 0.22);
    const KnobCaption glow = View::vellmoreGlowLabel(ink, 100, 4);
    EXPECT_EQ(glow[0].text, "Disp 4");
    EXPECT_EQ(glow[1].text, "DIMMER");
    // The glow is the text's own ink at lower opacity, so it follows the palette. The printed
    // label instead has a faint black shadow half a point below, whatever the ink.
    EXPECT_EQ(glow[0].shadow->color, paint::withOpacity(ink, 0.8));
    const KnobCaption printed = View::vellmorePrintedLabel(ink, 100, 4);
    EXPECT_EQ(printed[0].shadow->color, paint::grey(0, 0.25));
    EXPECT_EQ(printed[0].shadow->offset, QPointF(0, 0.5));
}

TEST(BrennhaltKnobContent, TicksTurnWithTheDimmerAndTheScrollPose)
{
    struct Row {
        const char* what;
        QString view;
        FaceInputs in;
        double tick, gap;
    };
    // The dimmer turns 24 degrees per unit, so 10 gives 240; the scroll knob turns 3.6, so 50
    // gives 180. Each second row adds 15 degrees, half a tick step, which swaps tick and gap.
    for (const Row& r : {Row {"dimmer at 10", views::DisplayDimmerWidget, dimmer("bh_black", 10), 240, 255},
                         Row {"dimmer at 10.625", views::DisplayDimmerWidget, dimmer("bh_black", 10.625), 255, 240},
                         Row {"scroll at 50", views::ScrollEncoderWidget, scroll("bh_black", 50), 180, 195},
                         Row {"scroll at 54 1/6", views::ScrollEncoderWidget, scroll("bh_black", 50 + 25.0 / 6), 195,
                              180}}) {
        for (const QSizeF size : {QSizeF(100, 100), QSizeF(300, 100)}) {
            const double d = BrennhaltFrontGeometry::of(size).faceDiameter;
            const QPointF c(size.width() / 2, size.height() / 2);
            const QImage img = test::drawKnobFace(r.view, r.in, size);
            ASSERT_FALSE(img.isNull());
            EXPECT_GT(luma(at(img, clock(c, 0.42 * d, r.tick))) - luma(at(img, clock(c, 0.42 * d, r.gap))), 40)
                << r.what << " at " << size.width() << " x " << size.height();
        }
    }
    // Under blackout the ring stands at 0 whatever the brightness.
    const QImage off = test::drawKnobFace(views::DisplayDimmerWidget, dimmer("bh_black", 10.625, true));
    const double d = BrennhaltFrontGeometry::of({100, 100}).faceDiameter;
    // Were 10.625 still in force, the ring would stand at 255 degrees, with a gap at 0 and a tick
    // at 15. The sign of this difference therefore tells the two cases apart.
    EXPECT_GT(luma(at(off, clock(kC, 0.42 * d, 0))) - luma(at(off, clock(kC, 0.42 * d, 15))), 40);
}

TEST(VellmoreScroll, BothPalettesAndNoPose)
{
    using Test = bool (*)(QColor);
    // The first pair spells out its type so that the list's element type can be deduced from it,
    // and so that the two colour tests become plain function pointers of one type.
    for (const auto& [style, accent] : {std::pair<const char*, Test> {"vl_black", green}, {"rotary_vl_blue", blue}}) {
        test::expectProbes(views::ScrollEncoderWidget, scroll(style, 50),
                           {{"ring at 9 o'clock", clock(kC, 36.05, 270), accent},
                            {"ring at 3 o'clock", clock(kC, 36.05, 90), accent},
                            {"plate", {3, 50}, [](QColor c) { return !test::isBlack(c); }}});
        // The whole images are compared, so any pixel that depended on the pose would fail this,
        // wherever the face drew it.
        EXPECT_EQ(test::drawKnobFace(views::ScrollEncoderWidget, scroll(style, 0)),
                  test::drawKnobFace(views::ScrollEncoderWidget, scroll(style, 73)))
            << "the pose leaves no mark";
    }
    const VellmoreScrollPalette black = VellmoreScrollPalette::of(false), navy = VellmoreScrollPalette::of(true);
    EXPECT_EQ(black.label, black.accent);
    EXPECT_EQ(navy.cap, paint::rgbF(0.16, 0.5, 0.82));
    EXPECT_EQ(navy.label, paint::rgbF(0.02, 0.06, 0.14));
}

TEST(BrandKnobFaces, TheGridShowsThemWithoutInput)
{
    // A failed lookup is reported with EXPECT and answered with a null image, because a fatal
    // gtest assertion cannot be used in a function that returns a value.
    const auto shown = [](const ButtonConfig& pad) {
        const std::optional<PreviewSpec> spec = cellPreview(pad);
        EXPECT_TRUE(spec) << pad.actionURL.toStdString();
        return spec ? test::drawKnobFace(spec->view, spec->inputs, {120, 120}) : QImage();
    };
    ButtonConfig pad;
    for (const char* url : {"sys://volume?type=rotary_vl_blue", "sys://volume?type=rotary_bh_silver",
                            "sys://volume?type=machined"}) {
        pad.actionURL = QLatin1String(url);
        EXPECT_EQ(cellPreview(pad)->view, views::MachinedMasterKnob);
        EXPECT_FALSE(shown(pad).isNull()) << url;
    }
    // Each brand look differs from the default face the address had before.
    for (const char* prefix : {"sys://dimmer?target=2&type=", "sys://knob/scroll?axis=x&type="}) {
        // The plain rotary is drawn first as the reference. For the dimmer, a brand style with no
        // look of its own registered draws exactly that face, so equality here would mean a
        // missing registration.
        pad.actionURL = QLatin1String(prefix) + "rotary";
        const QImage plain = shown(pad);
        for (const char* style : {"vl_black", "vl_blue", "bh_black", "bh_silver"}) {
            pad.actionURL = QLatin1String(prefix) + style;
            EXPECT_NE(shown(pad), plain) << pad.actionURL.toStdString();
        }
    }
    // The gallery: every face at 120 x 120 and 300 x 100, the dimmer's also
    // blacked out.
    for (const KnobSkin skin : {KnobSkin::VellmoreBlack, KnobSkin::VellmoreBlue, KnobSkin::BrennhaltBlack,
                                KnobSkin::BrennhaltSilver}) {
        for (const QString& name : {dimmerSkinFaceName(skin), scrollSkinFaceName(skin)}) {
            const FaceEntry* e = FaceRegistry::shared().find(name);
            ASSERT_NE(e, nullptr) << name.toStdString();
            EXPECT_EQ(e->previewSizes[0], QSizeF(120, 120));
            EXPECT_EQ(e->previewSizes[1], QSizeF(300, 100));
        }
        // The lookup needs no null check of its own: the loop just above has already asserted that
        // this name is registered, and a failed ASSERT ends the test.
        const auto& samples = FaceRegistry::shared().find(dimmerSkinFaceName(skin))->samples;
        EXPECT_TRUE(std::any_of(samples.begin(), samples.end(), [](const FaceInputs& in) { return in.isBlackout; }));
    }
    const FaceEntry* knob = FaceRegistry::shared().find(views::MachinedMasterKnob);
    ASSERT_NE(knob, nullptr);
    QStringList themes;
    for (const FaceInputs& in : knob->samples)
        if (!themes.contains(in.theme))
            themes << in.theme;
    // Themes are collected in order of first appearance, with repeats dropped, so this fixes the
    // order of the gallery's samples as well as the set.
    EXPECT_EQ(themes, QStringList({"vl_black", "vl_blue", "bh_black", "bh_silver"}));
}

TEST(BrandKnobFaces, NoSizeDrawsNothingAndNoValueBreaksThem)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // One entry from each brand for each of the three views, all with a NaN value, so every
    // pairing of view and brand meets the bad number.
    const std::vector<std::pair<QString, FaceInputs>> faces {
        {views::MachinedMasterKnob, master("vl_black", nan)}, {views::MachinedMasterKnob, master("bh_silver", nan)},
        {views::DisplayDimmerWidget, dimmer("vl_blue", nan)}, {views::DisplayDimmerWidget, dimmer("bh_black", nan)},
        {views::ScrollEncoderWidget, scroll("vl_black", nan)}, {views::ScrollEncoderWidget, scroll("bh_silver", nan)}};
    for (const auto& [view, in] : faces) {
        // The rectangle has height but no width. The point read afterwards lies on its left edge,
        // where a face that ignored the missing width would be likely to leave paint.
        const QImage empty = test::drawKnobFace(view, in, {100, 100}, QRectF(10, 10, 0, 40));
        EXPECT_EQ(luma(at(empty, {10, 20})), 0) << view.toStdString() << " " << in.style.toStdString();
        EXPECT_FALSE(test::drawKnobFace(view, in, {40, 40}).isNull());
    }
}
