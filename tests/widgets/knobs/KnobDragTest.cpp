// The knob drag in both forms, driven by pointer angles about the centre of
// a 300 x 100 space.
#include "widgets/knobs/KnobDrag.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

using namespace kestrune;

namespace {

// It is wider than tall, so its centre (150, 50) is not the centre of a 100-point square at the
// left edge; pointAt() hard-codes that centre and must change with it.
const QSizeF kSpace(300, 100);

// The point at degrees clockwise from 3 o'clock, 40 points from the centre;
// the quarter turns exactly, so a step of 180 is exactly 180.
QPointF pointAt(double degrees)
{
    const QPointF c(150, 50);
    // In doubles sin(pi) is about 1.2e-16, not 0, which is enough to push y off 50 and leave a
    // half turn a hair to one side of 180, where its sign could flip.
    if (degrees == 0)
        return c + QPointF(40, 0);
    if (degrees == 90)
        return c + QPointF(0, 40);
    if (degrees == 180)
        return c + QPointF(-40, 0);
    if (degrees == 270)
        return c + QPointF(0, -40);
    const double a = degrees * std::numbers::pi / 180;
    // y grows downward, so adding the sine turns clockwise: 90 degrees lies below the centre.
    return c + QPointF(40 * std::cos(a), 40 * std::sin(a));
}

// The owner's side: the value it keeps and what it was told.
struct Owner {
    explicit Owner(double start, bool ignores = false)
        : stored(start)
        , ignoresWrites(ignores)
    {
    }
    double stored;
    // When set, stored keeps its start value, which shows whether a knob leans on the binding or
    // on its own running value during a drag.
    bool ignoresWrites;
    std::vector<double> writes, changes;

    // Both lambdas capture this, so the Owner must outlive the knob and must not be moved; the
    // tests declare it before the knob for that reason.
    KnobBinding binding()
    {
        return {[this] { return stored; },
                [this](double v) {
                    // Recorded before the flag is looked at, so an attempted write counts even
                    // when the binding ignores it.
                    writes.push_back(v);
                    if (!ignoresWrites)
                        stored = v;
                }};
    }
    std::function<void(double)> onChange()
    {
        return [this](double v) { changes.push_back(v); };
    }
};

// One drag through the angles, a change event at each, then the end.
void drag(KnobDrag& knob, const std::vector<double>& angles, bool end = true)
{
    // The first angle only sets where the drag begins, so n angles make n - 1 steps.
    for (double a : angles)
        knob.dragChanged(pointAt(a), kSpace);
    // Passing end as false leaves the knob in mid-drag, so a test can look at it before calling
    // dragEnded() itself.
    if (end)
        knob.dragEnded();
}

// Both ends are included, so the range is cut into events - 1 equal steps; events must be at least
// 2, or the division is 0 / 0.
std::vector<double> sweep(double from, double to, int events)
{
    std::vector<double> out;
    for (int i = 0; i < events; ++i) {
        // fmod keeps the sign of its first argument, so a sweep down to -630 gives -270 here and
        // 90 after the next line.
        double a = std::fmod(from + (to - from) * i / (events - 1), 360.0);
        out.push_back(a < 0 ? a + 360 : a);
    }
    return out;
}

void expectNear(const std::vector<double>& got, const std::vector<double>& want, const char* what)
{
    // A size mismatch returns from this helper before the loop could index past the end of want;
    // the calling test goes on.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-9) << what << " #" << i;
}

// One full turn is worth 15, so 90 degrees is 3.75 and 180 degrees is 7.5.
constexpr double kPerDegree = 15.0 / 360;

// Both forms run through the same cases, so each row holds the expected results for the two of
// them.
struct Case {
    const char* name;
    double start;
    bool ignoresWrites;
    std::vector<double> angles;
    // Tracking form: what onChange heard and the one write at the end.
    std::vector<double> trackingChanges;
    // It is also what the tracking knob must show just before the end, and it is expected even
    // when no step was made: a press and release at 42 writes 42.
    double trackingWrite;
    // Write-through form: one write (and the same onChange) per event after the first.
    std::vector<double> throughWrites;
};

// In "held at 100", 99.9 + 3.75 is clamped to 100 and two more quarter turns leave it there, so 24
// degrees back gives 99 at once; an unclamped sum would reach 111.15 and still be above 100. The
// tracking form reports that 100 once, the write-through form writes it three times. "Across 3
// o'clock" adds 9, 2 and 9 degrees, the middle step being 359 to 1.
const std::vector<Case> kCases = {
    {"press and release", 42, false, {300}, {}, 42, {}},
    {"across 3 o'clock", 50, false, {350, 359, 1, 10},
     {50 + 9 * kPerDegree, 50 + 11 * kPerDegree, 50 + 20 * kPerDegree}, 50 + 20 * kPerDegree,
     {50 + 9 * kPerDegree, 50 + 11 * kPerDegree, 50 + 20 * kPerDegree}},
    {"held at 100, no wind-up", 99.9, false, {0, 90, 180, 270, 246},
     {100, 99}, 99, {100, 100, 100, 99}},
    {"exactly +180 then -180", 50, false, {0, 180, 0}, {57.5, 50}, 50, {57.5, 50}},
    {"counter-clockwise below 0", 1, false, {90, 0, 270}, {0}, 0, {0, 0}},
    {"a binding of 150", 150, false, {90, 91}, {100}, 100, {100}},
    {"a binding that ignores writes", 70, true, {0, 90, 180},
     {70 + 90 * kPerDegree, 70 + 180 * kPerDegree}, 70 + 180 * kPerDegree,
     {70 + 90 * kPerDegree, 70 + 180 * kPerDegree}},
};

} // namespace

TEST(KnobDrag, PointerAngleAboutTheCentreOfTheWholeSpace)
{
    EXPECT_DOUBLE_EQ(knobPointerAngle({300, 50}, kSpace), 0);
    EXPECT_DOUBLE_EQ(knobPointerAngle({150, 100}, kSpace), 90);
    EXPECT_DOUBLE_EQ(knobPointerAngle({0, 50}, kSpace), 180);
    EXPECT_DOUBLE_EQ(knobPointerAngle({150, 0}, kSpace), 270);
    EXPECT_NEAR(knobPointerAngle({0, 0}, kSpace), 180 + std::atan2(50, 150) * 180 / std::numbers::pi, 1e-12)
        << "a corner outside the knob turns it too";
    EXPECT_EQ(knobPointerAngle({150, 50}, kSpace), 0) << "the centre";
    // This y is about 7e-15 above the centre line, an angle near -2.7e-15 degrees. Adding 360 to
    // that rounds to exactly 360, so the result needs a further wrap to stay under 360.
    const double justBelow = knobPointerAngle({300, std::nextafter(50.0, 0.0)}, kSpace);
    EXPECT_GE(justBelow, 0);
    EXPECT_LT(justBelow, 360) << "a hair above 3 o'clock is not 360";

    // The new angle comes first: 1 - 359 is -358, which wraps to the short way round, +2.
    EXPECT_EQ(wrappedAngleStep(1, 359), 2);
    EXPECT_EQ(wrappedAngleStep(359, 1), -2);
    // A half turn is equally short both ways, so it keeps the sign of the plain difference: +180
    // here, -180 below.
    EXPECT_EQ(wrappedAngleStep(180, 0), 180);
    EXPECT_EQ(wrappedAngleStep(0, 180), -180);
    EXPECT_EQ(clampKnobValue(150), 100);
    EXPECT_EQ(clampKnobValue(-3), 0);
    EXPECT_EQ(clampKnobValue(42.5), 42.5);
}

TEST(KnobDrag, TrackingFormReportsStepsAndWritesOnceAtTheEnd)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Owner owner {c.start, c.ignoresWrites};
        KnobTrackingDrag knob(owner.binding(), owner.onChange());
        drag(knob, c.angles, false);
        EXPECT_TRUE(knob.isDragging());
        ASSERT_TRUE(knob.previousAngle().has_value());
        EXPECT_NEAR(knob.shownValue(), c.trackingWrite, 1e-9) << "the knob shows its own value while dragging";
        EXPECT_TRUE(owner.writes.empty()) << "nothing is written during the drag";
        knob.dragEnded();
        EXPECT_FALSE(knob.isDragging());
        EXPECT_FALSE(knob.previousAngle().has_value());
        expectNear(owner.changes, c.trackingChanges, "onChange");
        expectNear(owner.writes, {c.trackingWrite}, "writes");
        // With the binding that ignores writes this is 70 again, although 77.5 was just written.
        EXPECT_NEAR(knob.shownValue(), owner.stored, 1e-9) << "idle, it shows the binding";
    }
}

TEST(KnobDrag, WriteThroughFormWritesEveryEventAfterTheFirst)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Owner owner {c.start, c.ignoresWrites};
        KnobWriteThroughDrag knob(owner.binding(), owner.onChange());
        drag(knob, c.angles, false);
        EXPECT_TRUE(knob.isDragging());
        EXPECT_EQ(knob.shownValue(), owner.stored) << "it always shows the binding";
        knob.dragEnded();
        EXPECT_FALSE(knob.isDragging());
        // Checked after dragEnded(), so an extra write at the end would make the sizes differ.
        expectNear(owner.writes, c.throughWrites, "writes");
        expectNear(owner.changes, c.throughWrites, "onChange hears each write");
        // back() on an empty vector is undefined, and a press alone makes no write to compare
        // with.
        if (!c.throughWrites.empty()) {
            EXPECT_NEAR(knob.dragValue(), c.throughWrites.back(), 1e-9) << "dragValue accumulates, written or not";
        }
    }
}

TEST(KnobDrag, TinyStepsAreDroppedByTheTrackingFormOnly)
{
    // 0.02 degrees an event is 0.00083 of value: under the 0.001 threshold.
    const std::vector<double> creep = sweep(10, 12, 101);
    Owner tracked {40};
    KnobTrackingDrag tracking(tracked.binding(), tracked.onChange());
    drag(tracking, creep);
    // A dropped step must still move the previous angle on. Measured from the last accepted angle,
    // the second event would already be 0.04 degrees, or 0.0017 of value, and would pass the
    // threshold.
    EXPECT_TRUE(tracked.changes.empty()) << "each step is dropped, not carried over";
    expectNear(tracked.writes, {40}, "writes");

    Owner through {40};
    KnobWriteThroughDrag writeThrough(through.binding(), through.onChange());
    drag(writeThrough, creep);
    // The sweep has 101 events, and the first only sets the angle.
    EXPECT_EQ(through.writes.size(), 100u);
    EXPECT_NEAR(through.stored, 40 + 2 * kPerDegree, 1e-9) << "no threshold: the steps add up";

    // The same pointer in one event of 2 degrees is a step.
    Owner once {40};
    KnobTrackingDrag one(once.binding(), once.onChange());
    drag(one, {10, 12});
    expectNear(once.changes, {40 + 2 * kPerDegree}, "onChange");
}

TEST(KnobDrag, OneTurnIsFifteenAndOnChangeIsOptional)
{
    // 49 events make 48 steps of 7.5 degrees, far below the half turn at which a step's direction
    // becomes ambiguous; each is worth 0.3125, and 48 of them make 15.
    const std::vector<double> turn = sweep(200, 200 + 360, 49);
    for (bool tracking : {true, false}) {
        SCOPED_TRACE(tracking ? "tracking" : "write-through");
        // The knob writes to this variable through its binding, so it is declared first and
        // outlives the knob.
        double value = 30;
        std::unique_ptr<KnobDrag> knob;
        if (tracking)
            knob = std::make_unique<KnobTrackingDrag>(KnobBinding::of(value));
        else
            knob = std::make_unique<KnobWriteThroughDrag>(KnobBinding::of(value));
        drag(*knob, turn);
        EXPECT_NEAR(value, 45, 1e-9);
        // The new press at 90 adds no step from the 200 where the last drag ended; 96 steps back
        // of 7.5 degrees take 30 off 45.
        drag(*knob, sweep(90, 90 - 720, 97));
        EXPECT_NEAR(value, 15, 1e-9) << "two turns back";
    }
}

TEST(KnobDrag, AnEndWithoutADragWritesNothing)
{
    Owner owner {55};
    KnobTrackingDrag knob(owner.binding(), owner.onChange());
    knob.dragEnded();
    EXPECT_TRUE(owner.writes.empty());
    EXPECT_EQ(owner.stored, 55);
    // It shares the owner with the tracking knob, so the last check covers both forms.
    KnobWriteThroughDrag through(owner.binding(), owner.onChange());
    through.dragEnded();
    EXPECT_TRUE(owner.writes.empty());
}

TEST(KnobDrag, ConstantBindingReadsItsValueAndDropsWrites)
{
    const KnobBinding seventy = KnobBinding::constant(70);
    seventy.write(12);
    EXPECT_EQ(seventy.read(), 70);
    EXPECT_EQ(KnobBinding {}.read(), 0) << "no getter reads 0";
    // With no setter to call, a write must simply return.
    KnobBinding {}.write(3);
}
