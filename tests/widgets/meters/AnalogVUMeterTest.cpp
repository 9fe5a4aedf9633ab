// The VU widget's choice of look and layout, and what each look receives.
#include "MeterProbe.h"
#include "paint/Canvas.h"

#include "paint/LayerCache.h"
#include "widgets/FaceRegistry.h"
#include "widgets/FaceState.h"
#include "widgets/PreviewViews.h"
#include "widgets/meters/AnalogVUMeterView.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace kestrune;
using namespace kestrune::test;
using Look = AnalogVUMeterView::Look;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

// The theme is compared exactly as stored, and a name that matches no brand falls back to
// Standard. Lower-casing it first would turn "BH_BLACK" and "Vellmore" into brand looks.
TEST(AnalogVUMeter, ThemesChooseTheLookAsStored)
{
    const std::pair<const char*, Look> themes[] = {
        {"bh_silver", Look::Brennhalt}, {"bh_black", Look::Brennhalt}, {"bhblack", Look::Brennhalt},
        {"BH_BLACK", Look::Standard},  // capitals are not lower-cased here
        {"vl_blue", Look::Vellmore},   {"vl_black", Look::Vellmore},   {"glowlens", Look::Vellmore},
        {"vellmore", Look::Vellmore},  {"Vellmore", Look::Standard},   {"", Look::Standard},
        {"vintage", Look::Standard},   {"modern", Look::Standard},     {"Modern", Look::Standard},
    };
    for (auto [theme, look] : themes)
        EXPECT_EQ(AnalogVUMeterView::lookFor(QString::fromLatin1(theme)), look) << theme;
}

// Only the lower-case channels "l" and "r" give one dial; other values, a capital "L" among them,
// give two rows. A label replaces the caption. Without one, a single dial is captioned by its
// channel and a pair by "VU".
TEST(AnalogVUMeter, StandardDialsByChannelWithTheirCaptions)
{
    struct Case {
        const char* channel;
        const char* label;
        size_t dials;
        const char* caption;
    };
    const Case cases[] = {
        {"l", "", 1, "L ch"}, {"r", "", 1, "R ch"}, {"l", "TAPE", 1, "TAPE"}, {"lr", "", 2, "VU"},
        {"", "", 2, "VU"},    {"L", "", 2, "VU"},   {"lr", "MIX", 2, "MIX"},
    };
    for (const char* theme : {"vintage", "", "modern", "Modern", "BH_BLACK"})
        for (const Case& c : cases) {
            const AnalogVUMeterView v {0.62, 0.58, c.channel, theme, c.label};
            const auto dials = v.standardDials({144, 100});
            // Stops the test on a wrong count, because the checks below index into the list.
            ASSERT_EQ(dials.size(), c.dials) << theme << " " << c.channel;
            for (const auto& d : dials) {
                EXPECT_EQ(d.dial.label, c.caption) << theme << " " << c.channel;
                EXPECT_EQ(d.dial.theme, theme) << "passed as stored";
                EXPECT_EQ(d.dial.minAngle, -46);
                EXPECT_EQ(d.dial.maxAngle, 46);
                EXPECT_EQ(d.dial.isSingle, c.dials == 1);
            }
            if (c.dials == 1) {
                const bool right = QString::fromLatin1(c.channel) == u"r";
                // The dial takes the channel in capitals although the widget stores it in lower
                // case; the level has to come from the same side, 0.62 for left and 0.58 for
                // right.
                EXPECT_EQ(dials[0].dial.channelName, right ? "R" : "L");
                EXPECT_EQ(dials[0].dial.level, right ? 0.58 : 0.62);
                EXPECT_EQ(dials[0].dial.size, QSizeF(144, 100));
            } else {
                EXPECT_EQ(dials[0].dial.channelName, "L");
                EXPECT_EQ(dials[1].dial.channelName, "R");
                // The gap is taken off before halving: (100 - 2) / 2 = 49 for a row, so the second
                // one starts at 49 + 2 = 51.
                EXPECT_EQ(dials[0].dial.size, QSizeF(144, 49));
                EXPECT_EQ(dials[1].origin, QPointF(0, 51)) << "2 apart";
                EXPECT_NE(dials[0].element, dials[1].element);
            }
        }
    // Levels reach the standard dial unchanged; rows of a widget under 2 high are empty.
    const AnalogVUMeterView wild {1.7, -0.2, "lr", "vintage", ""};
    EXPECT_EQ(wild.standardDials({100, 100})[0].dial.level, 1.7);
    EXPECT_EQ(wild.standardDials({100, 100})[1].dial.level, -0.2);
    // NaN is unequal to itself, so EXPECT_EQ could not show that it came through unchanged.
    EXPECT_TRUE(std::isnan(AnalogVUMeterView {kNaN, 0, "l", "", ""}.standardDials({100, 100})[0].dial.level));
    // For a height of 1 the row formula gives (1 - 2) / 2 = -0.5, which has to be held at 0 and
    // not handed on as a negative size.
    for (const auto& d : wild.standardDials({100, 1}))
        EXPECT_EQ(d.dial.size.height(), 0);
}

TEST(AnalogVUMeter, BrandLooksGetHeldLevelsAndLowerCase)
{
    // Unlike the standard dials, the brand looks receive levels already held to 0..1, and NaN
    // becomes 1, the full-scale end. So 1.7 arrives as 1 here but as 1.7 in standardDials.
    const std::pair<double, double> held[] = {{1.7, 1}, {-0.2, 0}, {kNaN, 1}, {0.62, 0.62}};
    for (auto [level, expected] : held) {
        const BrennhaltVUMeterView b = AnalogVUMeterView {level, level, "lr", "bh_black", "X"}.brennhalt();
        EXPECT_EQ(b.levelL(), expected) << level;
        EXPECT_EQ(b.levelR(), expected) << level;
        const VellmoreVUMeterView v = AnalogVUMeterView {level, level, "lr", "vl_black", "X"}.vellmore();
        EXPECT_EQ(v.levelL(), expected) << level;
        EXPECT_EQ(v.levelR(), expected) << level;
    }
    // A capital "R" is lowered on its way to a brand look, whereas standardDials takes a capital
    // letter as a pair. The label keeps its capitals.
    const BrennhaltVUMeterView b = AnalogVUMeterView {0.62, 0.58, "R", "bh_silver", "Mix"}.brennhalt();
    EXPECT_EQ(b.channel(), "r");
    EXPECT_EQ(b.theme(), "bh_silver");
    EXPECT_EQ(b.label(), "Mix");
    EXPECT_TRUE(b.valueText().isEmpty());
    const VellmoreVUMeterView v = AnalogVUMeterView {0.62, 0.58, "L", "vl_blue", "Mix"}.vellmore();
    EXPECT_EQ(v.channel(), "l");
    // The layout follows from the lowered channel, so a capital "L" still gives the left-only
    // arrangement.
    EXPECT_EQ(v.layout(), VellmoreVUMeterView::Layout::Left);
    EXPECT_EQ(v.label(), "Mix");
    EXPECT_TRUE(v.valueText().isEmpty());
    EXPECT_EQ(v.leftPilotText(), "VU");
    EXPECT_EQ(v.rightPilotText(), "PEAK");
}

TEST(AnalogVUMeter, ThePreviewDrawsEachLookUnderItsViewName)
{
    paint::LayerCache cache;
    paint::SteppedClock clock;
    // Goes the way a widget does: inputs, a face made by the registry from the view name, then a
    // paint with state and cache. The state is new for each picture, so the needle stands in place
    // at once; the cache is shared by the different looks and must keep them apart.
    auto draw = [&](const char* theme, const char* channel, QSizeF size = {144, 144}) {
        FaceInputs in;
        in.levelL = 0.62;
        in.levelR = 0.58;
        in.theme = QString::fromLatin1(theme);
        in.channel = QString::fromLatin1(channel);
        const auto face = FaceRegistry::shared().make(views::AnalogVUMeter, in);
        EXPECT_NE(face, nullptr);
        FaceState state(clock);
        FaceContext ctx(state, cache);
        return renderMeter(size, [&](QPainter& p) { face->paint(p, QRectF(QPointF(0, 0), size), ctx); });
    };
    const QImage bh = draw("bh_black", "l"), standard = draw("vintage", "lr"), vl = draw("vl_blue", "l");
    // The same point, 3 in from the left edge at half height, tells the three looks apart. The
    // cheek is 0.046 of the width, about 6.6 at 144, so the point falls near its middle.
    EXPECT_TRUE(isCopper(colourAt(bh, {3, 72}))) << "the Brennhalt cheek";
    EXPECT_GT(colourAt(vl, {3, 72}).alpha(), 200) << "the Vellmore plate";
    EXPECT_FALSE(isCopper(colourAt(vl, {3, 72})));
    EXPECT_EQ(colourAt(standard, {3, 72}).alpha(), 0) << "the standard dial has no background";
    // Two rows in 144 are (144 - 2) / 2 = 71 high, and a row's pivot sits at 0.94 of its height,
    // in the middle of its width.
    EXPECT_GT(colourAt(standard, {72, 0.94 * 71}).alpha(), 0) << "the upper row's pivot cap";
    // At a height of 1 both rows are 0 high, and the dials must then draw nothing.
    EXPECT_EQ(paint::test::litPixels(draw("vintage", "lr", {50, 1})), 0);
}
