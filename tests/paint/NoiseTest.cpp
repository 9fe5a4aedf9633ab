#include "Canvas.h"

#include "paint/Noise.h"
#include "paint/RowBands.h"

#include <gtest/gtest.h>

using namespace kestrune::paint;
using namespace kestrune::paint::test;

TEST(PaintNoise, TheHashMatchesItsFormula)
{
    // Values from python3: v = math.sin(seed + k * i) * 43758.5453; v - math.floor(v).
    struct Case {
        int i;
        double seed, k, value;
    };
    for (const Case c : {Case {0, 11.0, 213.7, 0.883247094687249}, Case {1, 11.0, 213.7, 0.18510215340938885},
                         Case {31, 11.0, 213.7, 0.5546709942245798}, Case {0, 37.0, 213.7, 0.7074392202994204},
                         Case {7, 37.0, 213.7, 0.9930273786740145}, Case {0, 0.0, 157.3, 0.0},
                         Case {2, 0.0, 157.3, 0.571235978120967}, Case {1, 0.0, 123.45, 0.6454339910269482},
                         Case {2, 0.0, 123.45, 0.68463357854489}}) {
        EXPECT_NEAR(hashNoise(c.i, c.seed, c.k), c.value, 1e-9) << c.i << " " << c.seed << " " << c.k;
    }
}

TEST(PaintNoise, LinesAreCountedAndPlacedFromTheirIndex)
{
    EXPECT_EQ(lineCount(3.5, 9.2), 32);
    EXPECT_DOUBLE_EQ(linePosition(31, 32, 9.2), 31 * 9.2 / 32);
    EXPECT_EQ(lineCount(5, 100), 500);
    EXPECT_EQ(lineCount(7.5, 100), 750);
    EXPECT_EQ(lineCount(3.5, 0.28), 0);
    EXPECT_EQ(lineCount(3.5, -4), 0);
    EXPECT_EQ(lineCount(std::numeric_limits<double>::quiet_NaN(), 4), 0);
    // Computed, never summed: the last of 750 lines lies exactly where i * extent / n puts it.
    EXPECT_EQ(linePosition(749, 750, 100), 749 * 100.0 / 750);
}

TEST(PaintNoise, HairlinesFollowTheHashAndNeverShimmer)
{
    // Ten lines 10 points apart; a line is drawn, 2 wide, only where its hash is above one half.
    Hairlines lines;
    lines.orientation = Qt::Horizontal;
    lines.density = 0.1;
    lines.width = 2;
    lines.seed = 11;
    lines.k = 213.7;
    lines.color = [](double h) -> std::optional<QColor> {
        if (h > 0.5)
            return QColor(Qt::white);
        return std::nullopt;
    };
    int drawn = 0;
    const QImage first = render(40, 100, [&](QPainter& p) { drawn = drawHairlines(p, QRectF(0, 0, 40, 100), lines); });
    const QImage second = render(40, 100, [&](QPainter& p) { drawHairlines(p, QRectF(0, 0, 40, 100), lines); });
    EXPECT_EQ(first, second) << "the same grain on every repaint";
    int expected = 0;
    for (int i = 1; i < 10; ++i) {
        const bool on = hashNoise(i, 11, 213.7) > 0.5;
        expected += on;
        EXPECT_EQ(alphaAt(first, 20, i * 10), on ? 255 : 0) << "line " << i;
        EXPECT_EQ(alphaAt(first, 20, i * 10 + 4), 0);
    }
    expected += hashNoise(0, 11, 213.7) > 0.5;
    EXPECT_EQ(drawn, expected);
    EXPECT_EQ(litPixels(first, QRect(0, 0, 40, 1)), hashNoise(0, 11, 213.7) > 0.5 ? 40 : 0)
        << "the first line at the edge, half of it clipped";

    // Stepped lines: y = 0, 1.2, 2.4 ... below the height; 9 in a 10-point plate.
    Hairlines stepped;
    stepped.step = 1.2;
    stepped.width = 0.7;
    stepped.color = [](double h) { return std::optional<QColor>(QColor(255, 255, 255, int(255 * (0.03 + 0.06 * h)))); };
    QImage plate = canvas(20, 10);
    QPainter p(&plate);
    EXPECT_EQ(drawHairlines(p, QRectF(0, 0, 20, 10), stepped), 9);
    EXPECT_EQ(drawHairlines(p, QRectF(0, 0, 20, 0), stepped), 0);
}

TEST(PaintNoise, VerticalHairlinesMatchLineByLineBands)
{
    // The row-repeating road against each band filled on its own, at a
    // fractional place and scale and at two pixel ratios.
    Hairlines lines;
    lines.orientation = Qt::Vertical;
    lines.density = 3.5;
    lines.width = 0.35;
    lines.seed = 11;
    lines.k = 213.7;
    lines.color = [](double h) { return std::optional<QColor>(QColor(0, 0, 0, int(40 + 200 * h))); };
    const QRectF rect(2.3, 1.0, 9.2, 30);
    for (double dpr : {1.0, 2.0}) {
        int drawn = 0;
        auto place = [](QPainter& p) {
            p.translate(3.25, 2);
            p.scale(1.5, 1.5);
        };
        const QImage rows = render(40, 60, [&](QPainter& p) {
            place(p);
            drawn = drawHairlines(p, rect, lines);
        }, dpr);
        const QImage bands = render(40, 60, [&](QPainter& p) {
            place(p);
            p.setClipRect(rect);
            const int n = lineCount(3.5, rect.width());
            for (int i = 0; i < n; ++i)
                p.fillRect(QRectF(rect.left() + linePosition(i, n, rect.width()) - 0.175, rect.top(), 0.35, rect.height()),
                           *lines.color(hashNoise(i, 11, 213.7)));
        }, dpr);
        EXPECT_EQ(drawn, 32);
        int worst = 0;
        // The top and bottom rows may differ in their partial coverage; the rest must not.
        for (int y = int(4 * dpr); y < int(45 * dpr); ++y)
            for (int x = 0; x < rows.width(); ++x)
                worst = std::max(worst, std::abs(alphaAt(rows, x, y) - alphaAt(bands, x, y)));
        EXPECT_LE(worst, 2) << dpr;
        EXPECT_EQ(litBounds(rows), litBounds(bands)) << dpr;
    }
    // A turned painter still gets its lines, one band at a time.
    const QImage turned = render(60, 60, [&](QPainter& p) {
        p.translate(30, 0);
        p.rotate(30);
        EXPECT_EQ(drawHairlines(p, QRectF(0, 0, 9.2, 30), lines), 32);
    });
    EXPECT_GT(litPixels(turned), 200);
}

TEST(PaintNoise, HairlinesInRowBandsMatchOneFill)
{
    // A painter that sees only some rows of the image (as the row bands'
    // do) skips the lines it cannot reach, and the whole rectangle when it
    // lies out of them; lines on and across its edges must still be drawn,
    // and the count stays every line's.
    Hairlines lines;
    lines.density = 3.5;
    lines.width = 0.35;
    lines.seed = 37;
    lines.k = 213.7;
    lines.color = [](double h) {
        return h < 0.2 ? std::nullopt : std::optional<QColor>(QColor(255, 255, 255, int(40 + 200 * h)));
    };
    struct Case {
        Qt::Orientation orientation;
        QRectF rect;
    };
    for (const Case c : {Case {Qt::Horizontal, QRectF(1.5, 0.75, 30, 38.2)}, Case {Qt::Horizontal, QRectF(1.5, 21.3, 30, 9)},
                         Case {Qt::Vertical, QRectF(1.5, 21.3, 30, 9)}})
    for (double dpr : {1.0, 1.5, 2.0}) {
        lines.orientation = c.orientation;
        const QRectF rect = c.rect;
        auto place = [](QPainter& p) { p.translate(0.5, 1.25); };
        int whole = 0;
        const QImage once = render(40, 44, [&](QPainter& p) {
            place(p);
            whole = drawHairlines(p, rect, lines);
        }, dpr);
        QImage banded = canvas(40, 44, dpr);
        BandState state;
        {
            QPainter p(&banded);
            p.setRenderHint(QPainter::Antialiasing);
            place(p);
            state = BandState::of(p);
        }
        const std::vector<int> tops = bandTops(banded.height(), dpr, 5);
        ASSERT_GE(tops.size(), 3u) << dpr;
        for (size_t b = 0; b + 1 < tops.size(); ++b)
            paintRows(banded, tops[b], tops[b + 1], state, [&](QPainter& q) { EXPECT_EQ(drawHairlines(q, rect, lines), whole); });
        EXPECT_GT(whole, 20);
        EXPECT_EQ(banded, once) << dpr << " " << c.orientation << " " << rect.top();
    }
}
