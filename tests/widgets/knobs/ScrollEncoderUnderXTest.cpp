// The scroll knob turned by real pointer events on a private X server.
#include "support/UnderXFixture.h"
#include "widgets/knobs/ScrollEncoderDrag.h"
#include "widgets/knobs/ScrollEncoderFaces.h"

#include <cmath>
#include <numbers>
#include <numeric>

using namespace kestrune;
using kestrune::test::waitFor;

class ScrollEncoderUnderX : public test::UnderXTest {
protected:
    void SetUp() override
    {
        test::UnderXTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        knob = makeScrollEncoder(KnobBinding::constant(50), "y", "cw_plus", 1.0, "rotary", {},
                                 [this](double step) { steps.push_back(step); });
        knob->resize(200, 200);
        ASSERT_TRUE(showAt(*knob, {100, 100}));
    }

    const ScrollEncoderDrag& drag() const { return static_cast<const ScrollEncoderDrag&>(knob->drag()); }
    double sum() const { return std::accumulate(steps.begin(), steps.end(), 0.0); }

    // Presses in the top-left corner, moves in along its ray (the drag's
    // first change), circles once about the centre in 15-degree steps 45
    // points out and ends at the corner; waits for each step.
    bool circleOnceFromTheCorner(bool clockwise)
    {
        const QPointF corner(3, 3), centre(100, 100);
        const double start = std::atan2(corner.y() - centre.y(), corner.x() - centre.x());
        const auto around = [&](double a) { return centre + QPointF(45 * std::cos(a), 45 * std::sin(a)); };
        press(global(*knob, corner));
        moveTo(global(*knob, around(start)), true);
        if (!waitFor([&] { return knob->drag().isDragging(); }, 3000))
            return false;
        for (int k = 1; k <= 24; ++k) {
            const QPointF local = k == 24 ? corner : around(start + (clockwise ? 1 : -1) * k * std::numbers::pi / 12);
            const size_t seen = steps.size();
            moveTo(global(*knob, local), true);
            if (!waitFor([&] { return steps.size() > seen; }, 3000))
                return false;
        }
        release(global(*knob, corner));
        return waitFor([&] { return !knob->drag().isDragging(); }, 3000);
    }

    std::vector<double> steps;
    std::unique_ptr<KnobHost> knob;
};

TEST_F(ScrollEncoderUnderX, OneTurnClockwiseFromACornerSendsSixtySteps)
{
    ASSERT_TRUE(circleOnceFromTheCorner(true));
    EXPECT_EQ(steps.size(), 24u);
    // Whole pixels put the circle a little off its ideal points; the turn
    // from the first change back to the corner's angle is exactly one.
    EXPECT_NEAR(sum(), 60, 1e-6);
    EXPECT_NEAR(drag().localValue(), 10, 1e-6) << "50 and 60 steps wrap to 10";
}

TEST_F(ScrollEncoderUnderX, OneTurnCounterClockwiseSendsMinusSixty)
{
    ASSERT_TRUE(circleOnceFromTheCorner(false));
    EXPECT_NEAR(sum(), -60, 1e-6);
    EXPECT_NEAR(drag().localValue(), 90, 1e-6);
}

TEST_F(ScrollEncoderUnderX, APressAndReleaseInPlaceSendsNothing)
{
    const QPointF at = global(*knob, {150, 60});
    press(at);
    release(at);
    // X delivers in order: once a later drag has begun, the click is through.
    press(at + QPointF(0, 20));
    moveTo(at + QPointF(0, 22), true);
    ASSERT_TRUE(waitFor([&] { return knob->drag().isDragging(); }, 3000));
    release(at + QPointF(0, 22));
    ASSERT_TRUE(waitFor([&] { return !knob->drag().isDragging(); }, 3000));
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(drag().localValue(), 50);
}
