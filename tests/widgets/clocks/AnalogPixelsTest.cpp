// The faces drawn with real fonts, probed where their geometry puts
// something (or nothing): 200 x 200 points, R = 100, the dial centre at
// (100, 100).
#include "paint/Canvas.h"
#include "paint/Fonts.h"
#include "paint/Palette.h"
#include "paint/Pens.h"
#include "widgets/FaceRegistry.h"
#include "widgets/PreviewViews.h"
#include "widgets/clocks/analog/AnalogClockFace.h"

#include <QImage>
#include <QPainter>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace kestrune;
using paint::test::maxDifference;

namespace {

// The date and zone stay fixed at 5 January 2024 in UTC, so two inputs built here differ only by
// the arguments passed, and the hand angles follow from the time alone.
FaceInputs clockInputs(const QString& format, QTime time, QColor theme = Qt::white, QString label = {})
{
    FaceInputs in;
    in.kind = "clock";
    in.format = format;
    in.themeColor = theme;
    in.label = std::move(label);
    in.timezoneId = QString("UTC");
    in.date = QDateTime(QDate(2024, 1, 5), time, QTimeZone::utc());
    return in;
}

// Sizes go from points to device pixels, and the ratio set on the image lets callers keep painting
// in points. The fill must come before any drawing: a new QImage holds uninitialised memory, and
// the probes read alpha to tell whether anything was painted.
QImage blank(QSizeF size, double dpr)
{
    QImage img(int(size.width() * dpr), int(size.height() * dpr), QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::transparent);
    return img;
}

// Through the registry, as the editor's preview draws it, with its cache.
QImage drawFace(const FaceInputs& in, QSizeF canvas, QRectF area, double dpr, paint::LayerCache& cache)
{
    QImage img = blank(canvas, dpr);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    FaceState state;
    FaceContext ctx(state, cache);
    FaceRegistry::shared().make(views::AnalogClock, in)->paint(p, area, ctx);
    return img;
}

// The view painted directly, nothing cached.
QImage drawDirect(const FaceInputs& in, QSizeF canvas, QRectF area, double dpr)
{
    QImage img = blank(canvas, dpr);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    AnalogClockFace(in).view().paint(p, area);
    return img;
}

// Takes a point and reads the device pixel that contains it. At ratio 2, (146.6, 62.2) becomes
// pixel (293, 124); at ratio 1 it is (146, 62). pixelColor undoes the premultiplication, so a
// half-transparent white still reads as white with a lower alpha.
QColor at(const QImage& img, QPointF point)
{
    const double dpr = img.devicePixelRatio();
    return img.pixelColor(int(point.x() * dpr), int(point.y() * dpr));
}

// A colour as it shows over transparency: its own at opacity.
::testing::AssertionResult looksLike(const QColor& got, const QColor& want, int tolerance = 12)
{
    const int da = std::abs(got.alpha() - want.alpha());
    // At low alpha the colour channels have lost precision to premultiplied storage, so up to
    // alpha 40 only the alpha is compared. A pixel meant to be empty therefore passes on alpha 12
    // or less, whatever its colour.
    const bool opaqueEnough = got.alpha() > 40;
    const bool rgbClose = !opaqueEnough
        || (std::abs(got.red() - want.red()) <= tolerance && std::abs(got.green() - want.green()) <= tolerance
            && std::abs(got.blue() - want.blue()) <= tolerance);
    if (da <= tolerance && rgbClose)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << got.name(QColor::HexArgb).toStdString() << ", want "
                                         << want.name(QColor::HexArgb).toStdString();
}

struct Probe {
    QPointF point;
    QColor color;
};

struct ProbeCase {
    const char* format;
    QTime time;
    std::vector<Probe> probes;
};

// Only the zero alpha matters when probing for this: the comparison ignores the channels of a
// nearly transparent pixel.
const QColor kEmpty(0, 0, 0, 0);

// The parameters are the device pixel ratio and whether drawing goes through the cache. GoogleTest
// builds a new fixture for each test, so the cache starts empty there but is shared by the draws
// within one test.
class AnalogPixels : public ::testing::TestWithParam<std::tuple<double, bool>> {
protected:
    // A fatal assertion here keeps the test body from running, so missing fonts are reported once
    // and not as a series of wrong pixels.
    void SetUp() override { ASSERT_TRUE(paint::ensureFontsLoaded()); }
    QImage draw(const FaceInputs& in)
    {
        const auto [dpr, cached] = GetParam();
        const QRectF area(0, 0, 200, 200);
        return cached ? drawFace(in, {200, 200}, area, dpr, cache_) : drawDirect(in, {200, 200}, area, dpr);
    }
    paint::LayerCache cache_;
};

} // namespace

TEST_P(AnalogPixels, ProbesWhereTheFacesPutTheirParts)
{
    namespace palette = paint::palette;
    // Probes come from polar positions, with angles clockwise from twelve. For analog2 at 10:08:30
    // the minute angle is 8.5 * 6 = 51 degrees; 60 points out that gives (100 + 60 sin 51, 100 -
    // 60 cos 51), about (146.6, 62.2). For analog7 at 15:30 the hour angle is 105 degrees, and 40
    // points out lands on (138.6, 110.4).
    const ProbeCase cases[] = {
        {"analog1",
         QTime(3, 0, 30),
         {{{130, 100}, Qt::white}, {{100, 130}, palette::red()}, {{97, 100}, Qt::black}, {{122, 18}, kEmpty}}},
        {"analog2",
         QTime(10, 8, 30),
         {{{100, 165}, palette::red()}, {{146.6, 62.2}, Qt::black}, {{140, 90}, Qt::white}}},
        {"analog6",
         QTime(15, 30, 0),
         {{{57.6, 57.6}, paint::withOpacity(palette::green(), 0.6)},
          {{57.6, 142.4}, paint::withOpacity(palette::green(), 0.2)},
          {{142.4, 57.6}, kEmpty}}},
        {"analog7",
         QTime(15, 30, 0),
         {{{138.6, 110.4}, palette::blue()}, {{100, 150}, palette::red()}, {{100, 40}, palette::yellow()}}},
        {"analog11", QTime(6, 15, 45), {{{60, 140}, QColor(10, 13, 15)}, {{100, 17.5}, AnalogClockView::avionicsGreen()}}},
    };
    for (const ProbeCase& c : cases) {
        const QImage img = draw(clockInputs(c.format, c.time));
        // The near-black colour gets a tolerance of 1 because 12 would also accept a visibly
        // different dark, such as (0, 1, 3).
        for (const Probe& probe : c.probes)
            EXPECT_TRUE(looksLike(at(img, probe.point), probe.color, probe.color == QColor(10, 13, 15) ? 1 : 12))
                << c.format << " at (" << probe.point.x() << ", " << probe.point.y() << ")";
    }

    // The horizontal hour hand's shadow falls down the screen.
    const QImage standard = draw(clockInputs("analog1", QTime(3, 0, 30)));
    // Both points lie 3.25 points from the hand's centre line at y = 100, so a shadow spread
    // evenly around the hand would give them equal alpha. The margin of 30 demands a real downward
    // offset.
    const QColor below = at(standard, {120, 103.25}), above = at(standard, {120, 96.75});
    EXPECT_GT(below.alpha(), above.alpha() + 30);
    EXPECT_LT(below.value(), 60) << "a dark shadow";
}

TEST_P(AnalogPixels, NamesThatSelectNothingDrawTheStandardFace)
{
    // Names are matched exactly, so a capital letter is enough to fall back. Comparing QImages
    // compares their pixels, with no tolerance.
    const QImage standard = draw(clockInputs("analog1", QTime(10, 8, 30)));
    for (const char* other : {"Analog2", "analog12", ""})
        EXPECT_EQ(draw(clockInputs(other, QTime(10, 8, 30))), standard) << other;
    EXPECT_EQ(draw(clockInputs("avionics", QTime(6, 15, 45))), draw(clockInputs("analog11", QTime(6, 15, 45))));
    // Without this, the equalities above would also hold if the format were ignored altogether.
    EXPECT_NE(draw(clockInputs("analog2", QTime(10, 8, 30))), standard);
}

// Runs each test in four combinations. The names are spelled out because GoogleTest accepts only
// letters, digits and underscores in them, which rules out the dot of 1.0.
INSTANTIATE_TEST_SUITE_P(RatioAndCache, AnalogPixels,
                         ::testing::Combine(::testing::Values(1.0, 2.0), ::testing::Values(false, true)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) > 1 ? "Ratio2" : "Ratio1")
                                 + (std::get<1>(info.param) ? "Cached" : "Direct");
                         });

TEST(AnalogClockDrawing, ASmallAreaDrawsTheWholeDialUnclipped)
{
    ASSERT_TRUE(paint::ensureFontsLoaded());
    paint::LayerCache cache;
    // The canvas leaves a margin round this area, so paint outside it can be seen. The area spans
    // x from 12 to 28, while the probes at 9.6 and 30.2 must still find the ring; clipping to the
    // area, or a cached picture cut to its size, would lose them.
    const QRectF area(12, 10, 16, 40);  // side 16, R = 10: the dial is 20 across
    for (const bool cached : {false, true}) {
        const FaceInputs in = clockInputs("analog1", QTime(10, 8, 30));
        const QImage img = cached ? drawFace(in, {40, 60}, area, 2, cache) : drawDirect(in, {40, 60}, area, 2);
        // The ring's outer edge lies 10.75 points either side of the centre (20, 30).
        EXPECT_GT(at(img, {9.6, 30}).alpha(), 100) << "left of the area";
        EXPECT_GT(at(img, {30.2, 30}).alpha(), 100) << "right of the area";
        // This point is 15 from the centre and the next one 15.5, so the overflow is bounded
        // sideways and upwards.
        EXPECT_EQ(at(img, {5, 30}).alpha(), 0) << "nothing beyond the ring's shadow";
        EXPECT_EQ(at(img, {20, 14.5}).alpha(), 0);
    }
}

TEST(AnalogClockDrawing, TheCachedPictureMatchesTheDirectOneAndIsKeptByItsInputs)
{
    ASSERT_TRUE(paint::ensureFontsLoaded());
    paint::LayerCache cache;
    const QRectF area(0, 0, 144, 144);
    // Besides comparing the two paths, this loop fills the cache with all eleven faces, which the
    // counts below build on. Moving it after them would change what they measure.
    for (int k = 1; k <= 11; ++k) {
        const FaceInputs in = clockInputs(QString("analog%1").arg(k), QTime(10, 8, 30), QColor(0, 200, 255), "Bank one");
        EXPECT_LE(maxDifference(drawFace(in, {144, 144}, area, 2, cache), drawDirect(in, {144, 144}, area, 2)), 2)
            << "analog" << k;
    }
    const int kept = cache.count();
    drawFace(clockInputs("analog3", QTime(10, 8, 30), QColor(0, 200, 255), "Bank one"), {144, 144}, area, 2, cache);
    EXPECT_EQ(cache.count(), kept) << "drawn again from the cache";
    // Every field makes another picture.
    FaceInputs moved = clockInputs("analog3", QTime(10, 8, 31), QColor(0, 200, 255), "Bank one");
    // Each variant changes one input from the picture already cached: the time by a second, the
    // zone, or the label.
    FaceInputs zoned = clockInputs("analog3", QTime(10, 8, 30), QColor(0, 200, 255), "Bank one");
    zoned.timezoneId = QString("Asia/Tokyo");
    FaceInputs labelled = clockInputs("analog3", QTime(10, 8, 30), QColor(0, 200, 255), "Bank two");
    for (const FaceInputs& in : {moved, zoned, labelled})
        drawFace(in, {144, 144}, area, 2, cache);
    // An exact count shows that each variant added one entry and that none of the earlier ones was
    // dropped to make room.
    EXPECT_EQ(cache.count(), kept + 3);
    // A cell drawn scaled as the editor shows it, at a fraction of a pixel, is as sharp as drawn directly.
    const FaceInputs in = clockInputs("analog2", QTime(10, 8, 30));
    // The transform centres the 144-point cell on (80.3, 80.3) at 95 percent. Its left edge falls
    // at 80.3 - 0.95 * 72 = 11.9 points, or 23.8 pixels at ratio 2, so a cached picture aligned to
    // whole pixels or kept at another scale would show up as a difference.
    auto scaled = [&](bool viaCache) {
        QImage img = blank({160, 160}, 2);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(80.3, 80.3);
        p.scale(0.95, 0.95);
        p.translate(-72, -72);
        FaceState state;
        FaceContext ctx(state, cache);
        if (viaCache)
            FaceRegistry::shared().make(views::AnalogClock, in)->paint(p, area, ctx);
        else
            AnalogClockFace(in).view().paint(p, area);
        return img;
    };
    EXPECT_LE(maxDifference(scaled(true), scaled(false)), 2);
}
