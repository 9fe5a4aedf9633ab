// The debounce chips: which one is chosen, which are out of use, and how each looks.
#include "editor/DebounceBtn.h"
#include "paint/Palette.h"
#include "support/ViewProbe.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace kestrune;
using test::near;

namespace {

// The chip drawn 60 x 30 at (10, 10) on black, dpr 2.
QImage drawChip(const DebounceBtn& chip)
{
    // At ratio 2 these pixels make an 80 x 50 canvas in logical units, so the chip keeps a margin
    // of 10 on each side. The ratio is set before the painter exists, which lets the painter work
    // in logical units too.
    QImage img(160, 100, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(2);
    img.fill(Qt::black);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    chip.paint(p, QRectF(10, 10, 60, DebounceBtn::kHeight));
    return img;
}
// Takes logical units and reads one device pixel: (10.25, 25) becomes pixel (20, 50), the first
// column of the chip.
QColor at(const QImage& img, double x, double y) { return img.pixelColor(int(x * 2), int(y * 2)); }

} // namespace

TEST(DebounceBtn, ChoosingAndClicking)
{
    std::optional<int64_t> debounce;
    // Collects the matches in a list, so two chosen chips at once would fail the comparison as
    // surely as none. It reads the setting by reference and follows later changes.
    auto chosen = [&](int64_t minMs = 0) {
        QList<int64_t> out;
        for (int64_t ms : DebounceBtn::kChoices)
            if (DebounceBtn {ms, debounce, minMs}.isChosen())
                out << ms;
        return out;
    };
    EXPECT_EQ(chosen(), QList<int64_t> {250}) << "an empty setting shows 250";
    // The extra parentheses keep the commas inside the braces from splitting the macro's argument.
    EXPECT_TRUE((DebounceBtn {250, debounce, 0}.click()));
    EXPECT_EQ(debounce, 250) << "clicking the chosen chip stores it";
    EXPECT_TRUE((DebounceBtn {250, debounce, 0}.click()));
    EXPECT_EQ(debounce, 250) << "and never clears it";
    EXPECT_TRUE((DebounceBtn {500, debounce, 0}.click()));
    EXPECT_EQ(chosen(), QList<int64_t> {500});
    debounce = 75;
    EXPECT_TRUE(chosen().isEmpty()) << "a value no chip has";

    debounce.reset();
    for (int64_t ms : {50, 100, 150, 200, 250}) {
        const DebounceBtn chip {ms, debounce, 300};
        EXPECT_FALSE(chip.isInUse()) << ms;
        EXPECT_FALSE(chip.click()) << ms;
    }
    EXPECT_FALSE(debounce) << "a chip out of use writes nothing";
    EXPECT_TRUE((DebounceBtn {300, debounce, 300}.isInUse())) << "the limit itself stays in use";
    // The minimum takes no part in choosing: 250 lies below 300, yet an empty setting still picks
    // it.
    EXPECT_EQ(chosen(300), QList<int64_t> {250}) << "chosen and out of use at once";
}

TEST(DebounceBtn, Looks)
{
    std::optional<int64_t> debounce = 500;
    const QImage chosen = drawChip({500, debounce, 0});
    EXPECT_TRUE(near(at(chosen, 20, 14), test::blend(Qt::black, paint::palette::red(), 0.85), 4));
    EXPECT_TRUE(near(at(chosen, 10.25, 25), Qt::white, 40)) << "a white outline, 1.5 wide";
    EXPECT_TRUE(test::anyPixelNear(chosen, QRectF(60, 30, 40, 20), Qt::white, 30)) << "the white number";

    const QImage plain = drawChip({1000, debounce, 0});
    EXPECT_TRUE(near(at(plain, 20, 14), test::blend(Qt::black, Qt::white, 0.08), 3));
    // Two layers of white: the fill lifts black to about 20 of 255, and the outline over it to
    // about 56.
    EXPECT_TRUE(near(at(plain, 10.25, 25), test::blend(test::blend(Qt::black, Qt::white, 0.08), Qt::white, 0.15), 4))
        << "a faint outline, 1 wide, over the fill";

    const QImage unused = drawChip({50, debounce, 300});
    // 0.08 * 0.3 is 0.024, about 6 of 255, well apart from the plain fill's 20.
    EXPECT_TRUE(near(at(unused, 20, 14), test::blend(Qt::black, Qt::white, 0.08 * 0.3), 3)) << "all at 0.3";
    debounce.reset();
    const QImage chosenUnused = drawChip({250, debounce, 300});
    EXPECT_TRUE(near(at(chosenUnused, 20, 14), test::blend(Qt::black, paint::palette::red(), 0.85 * 0.3), 4));
}
