// The volume knobs turned by real pointer events on a private X server.
#include "support/UnderXFixture.h"
#include "widgets/PreviewViews.h"
#include "LiveKnob.h"

#include <QMouseEvent>
#include <cmath>
#include <numbers>

using namespace kestrune;
using kestrune::test::LiveKnob;
using kestrune::test::waitFor;

namespace {

// A grid cell's stand-in: it counts the presses that reach it.
class Cell : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};


} // namespace

class KnobsUnderX : public test::UnderXTest {
protected:
    // Presses in the top-left corner and circles once about the centre, in
    // 15-degree steps 45 points out, back to the corner; waits for each step
    // to be reported.
    static bool circleOnceFromTheCorner(LiveKnob& knob, bool clockwise)
    {
        QWidget& w = *knob.host;
        const QPointF corner(3, 3), centre(150, 50);
        const double start = std::atan2(corner.y() - centre.y(), corner.x() - centre.x());
        const QPointF pressAt = global(w, corner);
        press(pressAt);
        if (!waitFor([&] { return knob.host->drag().isDragging(); }, 3000))
            return false;
        for (int k = 1; k <= 24; ++k) {
            const double a = start + (clockwise ? 1 : -1) * k * std::numbers::pi / 12;
            const QPointF local = k == 24 ? corner : centre + QPointF(45 * std::cos(a), 45 * std::sin(a));
            const size_t seen = knob.changes.size();
            moveTo(global(w, local), true);
            if (!waitFor([&] { return knob.changes.size() > seen; }, 3000))
                return false;
        }
        release(pressAt);
        return waitFor([&] { return !knob.host->drag().isDragging(); }, 3000);
    }
};

TEST_F(KnobsUnderX, OneTurnClockwiseFromACornerRaisesTheValueByFifteen)
{
    LiveKnob knob(views::RotaryEncoderWidget, 40);
    ASSERT_TRUE(showAt(*knob.host, {100, 100}));
    ASSERT_TRUE(circleOnceFromTheCorner(knob, true));
    ASSERT_EQ(knob.changes.size(), 24u);
    EXPECT_TRUE(std::is_sorted(knob.changes.begin(), knob.changes.end())) << "the reported values rise with it";
    // Whole pixels put the 45-point circle a little off its ideal points;
    // the turn from the corner back to it is exactly one.
    EXPECT_NEAR(knob.value, 55, 1e-9);
    EXPECT_DOUBLE_EQ(knob.value, knob.changes.back());
}

TEST_F(KnobsUnderX, OneTurnCounterClockwiseLowersTheValueByFifteen)
{
    LiveKnob knob(views::ClassicAudioEncoderWidget, 40);
    ASSERT_TRUE(showAt(*knob.host, {100, 100}));
    ASSERT_TRUE(circleOnceFromTheCorner(knob, false));
    EXPECT_TRUE(std::is_sorted(knob.changes.rbegin(), knob.changes.rend()));
    EXPECT_NEAR(knob.value, 25, 1e-9) << "written through at every step";
}

TEST_F(KnobsUnderX, APreviewLetsTheClickThroughToTheCell)
{
    Cell cell;
    cell.resize(300, 100);
    double value = 70;
    const auto knob = makeVolumeKnob(views::RotaryEncoderWidget, KnobBinding::of(value), {}, {}, &cell);
    knob->setGeometry(0, 0, 300, 100);
    knob->setPreview(true);
    ASSERT_TRUE(showAt(cell, {100, 100}));

    clickAt(global(cell, {150, 50}));
    ASSERT_TRUE(waitFor([&] { return cell.presses == 1; }, 3000));
    EXPECT_FALSE(knob->drag().isDragging());
    EXPECT_EQ(value, 70);
}
