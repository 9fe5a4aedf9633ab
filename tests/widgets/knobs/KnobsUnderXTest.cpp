// The knobs turned and tapped by real pointer events on a private X server.
#include "support/UnderXFixture.h"
#include "widgets/PreviewViews.h"
#include "LiveKnob.h"

#include <QMouseEvent>
#include <cmath>
#include <numbers>

using namespace kestrune;
using kestrune::test::LiveDimmer;
using kestrune::test::LiveKnob;
using kestrune::test::LiveMasterKnob;
using kestrune::test::waitFor;

namespace {

// A grid cell's stand-in: it counts the presses that reach it.
class Cell : public QWidget {
public:
    int presses = 0;

protected:
    // The base class is not called, so the count is all that happens. Qt does not pass on a press
    // that a child widget has accepted, so a count here shows that the child let it through.
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// Counts the mouse events that reach a widget.
class MouseLog : public QObject {
public:
    // Qt drops an event filter when its object is destroyed, so a log on the stack may go before
    // the widget it watches.
    explicit MouseLog(QWidget& w) { w.installEventFilter(this); }
    int moves = 0, doubleClicks = 0, releases = 0;

protected:
    // Returning false lets the event go on to the widget, so logging changes nothing. The count
    // rises before the widget handles the event, so a count alone does not show that the widget
    // has reacted.
    bool eventFilter(QObject*, QEvent* e) override
    {
        moves += e->type() == QEvent::MouseMove;
        doubleClicks += e->type() == QEvent::MouseButtonDblClick;
        releases += e->type() == QEvent::MouseButtonRelease;
        return false;
    }
};

} // namespace

class KnobsUnderX : public test::UnderXTest {
protected:
    static constexpr QPointF kCorner {3, 3};

    // With the button down and the pointer near the top-left corner,
    // circles once about the centre in 15-degree steps 45 points out, back
    // to the corner, and releases; waits for each step to be reported.
    static bool circleOnceToTheCorner(KnobHost& w, const std::vector<double>& changes, bool clockwise)
    {
        // The middle of a 300 x 100 host; the circle's turn is right only for hosts of that size.
        const QPointF centre(150, 50);
        const double start = std::atan2(kCorner.y() - centre.y(), kCorner.x() - centre.x());
        for (int k = 1; k <= 24; ++k) {
            // With y growing downwards, a growing angle runs clockwise on the screen. Each step is
            // 15 degrees, worth 15 / 24 = 0.625 of the value.
            const double a = start + (clockwise ? 1 : -1) * k * std::numbers::pi / 12;
            const QPointF local = k == 24 ? kCorner : centre + QPointF(45 * std::cos(a), 45 * std::sin(a));
            // Taken before the move, so that the wait sees this step's own report. Moves sent
            // without waiting could be merged, and the callers count 24 changes.
            const size_t seen = changes.size();
            moveTo(global(w, local), true);
            if (!waitFor([&] { return changes.size() > seen; }, 3000))
                return false;
        }
        release(global(w, kCorner));
        return waitFor([&] { return !w.drag().isDragging(); }, 3000);
    }
    template <class Knob>
    static bool circleOnceFromTheCorner(Knob& knob, bool clockwise)
    {
        // Here the press alone must start the drag. The dimmer needs movement first, so its test
        // presses for itself and calls circleOnceToTheCorner directly.
        press(global(*knob.host, kCorner));
        return waitFor([&] { return knob.host->drag().isDragging(); }, 3000)
            && circleOnceToTheCorner(*knob.host, knob.changes, clockwise);
    }
    static bool doubleClickAt(QWidget& w, QPointF local)
    {
        // Qt delivers two quick clicks as press, release, double click, release. Waiting for the
        // second release means that callers who check that nothing changed do so after the whole
        // sequence has arrived.
        MouseLog log(w);
        clickAt(global(w, local));
        clickAt(global(w, local));
        return waitFor([&] { return log.doubleClicks == 1 && log.releases == 2; }, 3000);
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
    // Declared before the knob, so that the knob is destroyed first and leaves its parent; the
    // other way round the cell would delete a child that is still owned elsewhere.
    Cell cell;
    cell.resize(300, 100);
    double value = 70;
    const auto knob = makeVolumeKnob(views::RotaryEncoderWidget, KnobBinding::of(value), {}, {}, &cell);
    knob->setGeometry(0, 0, 300, 100);
    knob->setPreview(true);
    ASSERT_TRUE(showAt(cell, {100, 100}));

    clickAt(global(cell, {150, 50}));
    // Waiting for the press to reach the cell comes first, as the two checks after it would also
    // pass if the click had not arrived yet.
    ASSERT_TRUE(waitFor([&] { return cell.presses == 1; }, 3000));
    EXPECT_FALSE(knob->drag().isDragging());
    EXPECT_EQ(value, 70);
}

TEST_F(KnobsUnderX, TheDimmerTurnsOnlyAfterThreePointsAndWritesOnceAtTheEnd)
{
    LiveDimmer knob(40);
    MouseLog log(*knob.host);
    ASSERT_TRUE(showAt(*knob.host, {100, 100}));
    press(global(*knob.host, kCorner));
    moveTo(global(*knob.host, kCorner + QPointF(2, 0)), true);
    // A move below the threshold leaves no trace in the knob, so the log is what tells that it was
    // delivered before the drag is checked.
    ASSERT_TRUE(waitFor([&] { return log.moves >= 1; }, 3000));
    EXPECT_FALSE(knob.host->drag().isDragging()) << "2 points start no drag";

    moveTo(global(*knob.host, kCorner + QPointF(4, 0)), true);
    ASSERT_TRUE(waitFor([&] { return knob.host->drag().isDragging(); }, 3000));
    EXPECT_TRUE(knob.changes.empty());
    // The first step turns about 14.54 degrees instead of 15, so the whole comes to about 359.54
    // degrees and the value to about 54.98.
    ASSERT_TRUE(circleOnceToTheCorner(*knob.host, knob.changes, true));
    EXPECT_EQ(knob.changes.size(), 24u);
    EXPECT_TRUE(std::is_sorted(knob.changes.begin(), knob.changes.end()));
    ASSERT_EQ(knob.writes.size(), 1u) << "one write, at the release";
    EXPECT_DOUBLE_EQ(knob.writes[0], knob.changes.back());
    // The drag began 4 points along, half a degree short of a whole turn.
    EXPECT_NEAR(knob.value, 55, 0.05);
}

TEST_F(KnobsUnderX, ADoubleClickOnTheDimmerTapsOnceAndTurnsNothing)
{
    LiveDimmer knob(40);
    ASSERT_TRUE(showAt(*knob.host, {100, 100}));
    ASSERT_TRUE(doubleClickAt(*knob.host, {150, 50}));
    ASSERT_TRUE(waitFor([&] { return knob.taps >= 1; }, 3000));
    EXPECT_EQ(knob.taps, 1);
    EXPECT_TRUE(knob.changes.empty());
    EXPECT_TRUE(knob.writes.empty());
    EXPECT_EQ(knob.value, 40);

    // Without a handler the double click does nothing at all.
    LiveDimmer untapped(40, false, false);
    // The first dimmer covers x from 100 to 400. At 500 this one stands clear of it, so these
    // clicks cannot raise the first one's taps.
    ASSERT_TRUE(showAt(*untapped.host, {500, 100}));
    ASSERT_TRUE(doubleClickAt(*untapped.host, {150, 50}));
    EXPECT_FALSE(untapped.host->drag().isDragging());
    EXPECT_TRUE(untapped.changes.empty());
    EXPECT_TRUE(untapped.writes.empty());
    EXPECT_EQ(knob.taps, 1);
}

TEST_F(KnobsUnderX, TheMasterKnobTurnsByFifteenAndADoubleClickChangesNothing)
{
    for (const char* theme : {"vl_blue", "bh_silver"}) {
        SCOPED_TRACE(theme);
        LiveMasterKnob knob(theme, 40);
        ASSERT_TRUE(showAt(*knob.host, {100, 100}));
        ASSERT_TRUE(circleOnceFromTheCorner(knob, true));
        EXPECT_TRUE(std::is_sorted(knob.changes.begin(), knob.changes.end()));
        EXPECT_NEAR(knob.value, 55, 1e-9);

        // Emptied so that the check below sees reports from the double click alone, not the 24 or
        // so of the turn.
        knob.changes.clear();
        ASSERT_TRUE(doubleClickAt(*knob.host, {150, 50}));
        EXPECT_FALSE(knob.host->drag().isDragging());
        EXPECT_TRUE(knob.changes.empty());
        EXPECT_NEAR(knob.value, 55, 1e-9);
    }
}
