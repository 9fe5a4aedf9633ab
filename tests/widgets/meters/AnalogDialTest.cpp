/*
 * Paints the standard analog dial into images and checks pixels whose places are worked out from
 * the dial's geometry. Whole dials go through drawDial, which takes a new needle and cache for
 * each picture so that no motion or cached layer carries over; the small rows paint only the face.
 * The last test does the opposite and keeps one cache across two paints, to see what a changed
 * field redraws.
 */
#include "paint/Canvas.h"
#include "paint/Fonts.h"
#include "paint/LayerCache.h"
#include "paint/Shapes.h"
#include "widgets/meters/SingleAnalogDialView.h"

#include <QImage>
#include <cmath>
#include <gtest/gtest.h>

using namespace kestrune;
using paint::test::litPixels;

namespace {

QImage drawDial(const SingleAnalogDialView& dial, int w, int h)
{
    paint::LayerCache cache;
    paint::NeedleAnimator needle;
    return paint::test::render(w, h, [&](QPainter& p) { dial.paint(p, needle, cache); });
}

SingleAnalogDialView vintage(double level, QSizeF size = {300, 300})
{
    return {level, "L", "vintage", "", size, true, -46, 46};
}

// Floors to the pixel that holds the point; a plain cast would move -0.5 to pixel 0 instead of -1.
QPoint at(double x, double y) { return QPoint(int(std::floor(x)), int(std::floor(y))); }

} // namespace

TEST(AnalogDial, VintageDialAtThePreviewLevel)
{
    paint::ensureFontsLoaded();
    const QImage img = drawDial(vintage(0.62), 300, 300);

    // Halfway along the needle: the angle is -46 + 0.62 * 92 = 11.04, and 93.6 of the 187.2
    // length, measured from the pivot (150, 240), gives 150 + 17.9 and 240 - 91.9.
    const QColor needle = img.pixelColor(at(167.9, 148.1));
    EXPECT_GT(needle.alpha(), 200) << "the needle at 11.04 degrees";
    EXPECT_GT(needle.red(), needle.blue());
    EXPECT_EQ(qAlpha(img.pixel(at(132.1, 148.1))), 0) << "its mirror: the dial fills nothing";

    // The arc's radius is 195 at this size, so its top lies at y = 240 - 195 = 45.
    const QColor arc = img.pixelColor(at(150, 45));
    EXPECT_GT(arc.alpha(), 150) << "the cream arc over the top";
    EXPECT_GT(arc.red(), arc.blue() + 40);

    // "-5" at 22.5 points, centred 160.5 above the pivot.
    const QRect around(at(150 - 18, 79.5 - 15), QSize(36, 30));
    EXPECT_GT(litPixels(img, around, 100), 40);
    // Grows into the bounding box of the numeral's visible pixels. It starts as a null rectangle,
    // and uniting that with a pixel gives just the pixel.
    QRect ink;
    for (int y = around.top(); y <= around.bottom(); ++y)
        for (int x = around.left(); x <= around.right(); ++x)
            if (qAlpha(img.pixel(x, y)) > 100)
                ink |= QRect(x, y, 1, 1);
    EXPECT_NEAR(ink.left() + ink.width() / 2.0, 150, 1.5);
    EXPECT_NEAR(ink.top() + ink.height() / 2.0, 79.5, 2.0);
}

TEST(AnalogDial, ModernColouringAndTheBadge)
{
    const QImage modern = drawDial({0.62, "R", "modern", "", {300, 300}, true, -46, 46}, 300, 300);
    const QColor arc = modern.pixelColor(150, 45);
    EXPECT_GT(arc.blue(), arc.red() + 80) << "cyan";
    // The badge "R ch" sits at the bottom centre, above a 12-point margin.
    EXPECT_GT(litPixels(modern, QRect(120, 260, 60, 26), 60), 30);
    // Rows 290 to 297 lie inside the margin, which starts at 288; the low threshold of 10 makes
    // even faint ink count.
    EXPECT_EQ(litPixels(modern, QRect(120, 290, 60, 8), 10), 0);
}

TEST(AnalogDial, SmallRowsDrawTicksWithoutNumerals)
{
    // The face is painted without the needle, so ink found near a numeral can only come from the
    // scale.
    const MeterScaleBackgroundView row = SingleAnalogDialView {0, "L", "vintage", "", {70, 30}, false, -46, 46}.face();
    const MeterScaleBackgroundView wide = SingleAnalogDialView {0, "L", "vintage", "", {120, 60}, false, -46, 46}.face();
    const MeterScaleMark& five = kMeterScaleMarks[4];
    auto around = [](QPointF c) { return QRect(at(c.x() - 2.5, c.y() - 2.5), QSize(5, 5)); };
    const QImage small = paint::test::render(70, 30, [&](QPainter& p) { row.paint(p); });
    const QImage big = paint::test::render(120, 60, [&](QPainter& p) { wide.paint(p); });
    EXPECT_EQ(litPixels(small, around(row.numeralCenter(five))), 0) << "m = 30: no numerals";
    EXPECT_GT(litPixels(big, around(wide.numeralCenter(five)), 60), 0) << "m = 60: numerals";
    // One point inside the arc, straight above the pivot: the pivot is at y = 28.2 and the radius
    // is 24.6, so y = 28.2 - 23.6 = 4.6.
    const QPointF tick = paint::polarPoint(row.pivot, row.arcRadius - 1, -90);
    EXPECT_GT(qAlpha(small.pixel(at(tick.x(), tick.y()))), 100) << "the ticks stay";
    // The stereo row's "L" at the top left and "VU" at the top right.
    EXPECT_GT(litPixels(small, QRect(5, 2, 8, 12), 60), 0);
    EXPECT_GT(litPixels(small, QRect(52, 2, 14, 12), 60), 0);
}

TEST(AnalogDial, OutOfRangeLevels)
{
    EXPECT_EQ(drawDial(vintage(std::nan("")), 300, 300), drawDial(vintage(1), 300, 300)) << "NaN at maxAngle";
    EXPECT_EQ(drawDial(vintage(-HUGE_VAL), 300, 300), drawDial(vintage(0), 300, 300));
    // 1.5 turns the needle to 92 degrees: past 3 o'clock, cut at the frame.
    const QImage over = drawDial(vintage(1.5), 300, 300);
    // At 92 degrees the needle drops about 4.9 below the pivot's 240 by the time it is 140.5 to
    // the right. Its tip would be near x = 337, outside the image.
    EXPECT_GT(qAlpha(over.pixel(290, 245)), 100);
    for (QSizeF bad : {QSizeF(0, 100), QSizeF(100, -1), QSizeF(std::nan(""), 50), QSizeF(HUGE_VAL, 50)})
        EXPECT_EQ(litPixels(drawDial(vintage(0.5, bad), 100, 100)), 0) << bad.width() << " x " << bad.height();
}

TEST(AnalogDial, FaceIsCachedByEveryFieldItDraws)
{
    paint::LayerCache cache;
    paint::NeedleAnimator needle;
    QImage img = paint::test::canvas(144, 144);
    QPainter p(&img);
    SingleAnalogDialView dial = vintage(0.2, {144, 144});
    dial.paint(p, needle, cache);
    // Taken after the first paint has filled the cache, so a new miss would mean that the level
    // had found its way into the face's key.
    const auto misses = cache.stats().misses;
    dial.level = 0.9;
    dial.paint(p, needle, cache);
    EXPECT_EQ(cache.stats().misses, misses);
    MeterScaleBackgroundView face = dial.face();
    face.minAngle = -30;
    EXPECT_NE(face.layerKey(), dial.face().layerKey()) << "angles are drawn, so they key the face";
    face = dial.face();
    face.pivot.ry() += 1;
    EXPECT_NE(face.layerKey(), dial.face().layerKey());
}
