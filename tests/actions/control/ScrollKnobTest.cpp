/*
 * Checks how scroll addresses become wheel posts, and how wheel posts become X button events. The
 * ScrollKnob tests put a recorder in the shared InputSynth slot, send an address through a scroll
 * processor, wait until it is idle and take what was posted. The WheelOnX tests compare button
 * events instead. One unit of delta is 12 pixels, and a processor keeps fractions between turns,
 * so it matters whether a test uses a new processor or goes on with the same one.
 */
#include "ControlFixture.h"
#include "actions/control/PadModeScrollProcessor.h"

#include <mutex>

using namespace kestrune;
using namespace kestrune::test;

namespace {

// Records the wheel posts the scroll processor makes.
class RecordingInput final : public InputSynth {
public:
    struct Scroll {
        int32_t dx, dy;
        bool operator==(const Scroll&) const = default;
    };
    bool available() const override { return true; }
    bool postKey(uint16_t, bool, uint32_t) override { return true; }
    QPointF pointerPosition() const override { return {}; }
    bool movePointer(QPointF, bool) override { return true; }
    bool postButton(MouseButton, bool, QPointF, int) override { return true; }
    bool postScroll(int32_t dx, int32_t dy) override
    {
        // The lock lets posts and take run on different threads. A post ends up in exactly one
        // batch, because take swaps the list out under the same lock.
        std::lock_guard lock(m);
        scrolls.push_back({dx, dy});
        return true;
    }
    std::vector<Scroll> take()
    {
        std::lock_guard lock(m);
        return std::exchange(scrolls, {});
    }
    std::mutex m;
    std::vector<Scroll> scrolls;
};

class ScrollKnob : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto fake = std::make_unique<RecordingInput>();
        // The raw pointer is kept before ownership moves to the shared slot. It is valid until
        // TearDown empties that slot.
        input = fake.get();
        InputSynth::setShared(std::move(fake));
    }
    void TearDown() override { InputSynth::setShared(nullptr); }
    std::vector<RecordingInput::Scroll> turn(PadModeScrollProcessor& p, const QString& url)
    {
        p.execute(url);
        // Waiting comes before take, or a post still under way would be counted to the next turn.
        p.waitUntilIdle();
        return input->take();
    }
    RecordingInput* input = nullptr;
};

using S = RecordingInput::Scroll;
using Scrolls = std::vector<S>;

// Wheel 2 (horizontal) positive scrolls left, so a positive horizontal
// turn is a negative dx for the input service.
TEST_F(ScrollKnob, AxisDirectionAndSpeed)
{
    // Pixels are delta * 12 * dpi, so dpi=2.5 gives 30, and a dpi that cannot be read counts as 1.
    // The axis ignores case and is horizontal when absent, while ccw_plus flips the sign only in
    // lower case. If both are given, direction wins over dir. A missing delta counts as 1, but an
    // address without a query posts nothing.
    struct {
        const char* url;
        Scrolls posted;
    } cases[] = {
        {"sys://scroll?delta=1", {{-12, 0}}},
        {"sys://scroll?axis=y&delta=1", {{0, 12}}},
        {"sys://scroll?axis=Y&delta=2", {{0, 24}}},
        {"sys://scroll?axis=X&delta=1", {{-12, 0}}},
        {"sys://scroll?axis=vertical&delta=1", {{0, 12}}},
        {"sys://scroll?axis=y&delta=-1", {{0, -12}}},
        {"sys://scroll?axis=y&delta=-1&dir=ccw_plus", {{0, 12}}},
        {"sys://scroll?axis=y&delta=-1&dir=CCW_PLUS", {{0, -12}}},
        {"sys://scroll?axis=y&direction=ccw_plus&dir=cw_plus&delta=1", {{0, -12}}},
        {"sys://knob/scroll?axis=y&dpi=2.5&delta=1", {{0, 30}}},
        {"sys://scroll?axis=y&dpi=fast&delta=1", {{0, 12}}},
        {"sys://scroll?axis=y&dpi=%202&delta=1", {{0, 12}}},
        {"sys://scroll?axis=y", {{0, 12}}},
        {"sys://scroll?axis=y&delta=0", {}},
        {"sys://scroll", {}},
        {"sys://scroll?axis=y&delta=1&theme=bh_knob", {{0, 12}}},
        {"sys://scroll?axis=y&delta=1 2", {}}, // no valid URL
    };
    for (const auto& c : cases) {
        // A new processor for each row keeps a fraction from one row out of the next.
        PadModeScrollProcessor p;
        EXPECT_EQ(turn(p, QString::fromUtf8(c.url)), c.posted) << c.url;
    }
}

TEST_F(ScrollKnob, FractionsAddUpPerAxis)
{
    PadModeScrollProcessor p;
    EXPECT_EQ(turn(p, "sys://scroll?axis=y&delta=0.05"), Scrolls{}); // 0.6 px
    // Each axis has its own sum. With a common one this turn would reach 1.2 px and post.
    EXPECT_EQ(turn(p, "sys://scroll?axis=x&delta=0.05"), Scrolls{});
    EXPECT_EQ(turn(p, "sys://scroll?axis=y&delta=0.05"), Scrolls({{0, 1}})); // 1.2 px: 1 posted, 0.2 kept
    EXPECT_EQ(turn(p, "sys://scroll?axis=y&delta=0.0667"), Scrolls({{0, 1}})); // 0.2 + 0.8004
    // The horizontal sum is now 0.6 + 0.6 = 1.2 px, posted as one pixel to the left.
    EXPECT_EQ(turn(p, "sys://scroll?axis=x&delta=0.05"), Scrolls({{-1, 0}}));
}

TEST_F(ScrollKnob, HugeTurnsAreClampedNotWrapped)
{
    PadModeScrollProcessor p;
    // The limits are symmetric: the lowest value is -2147483647, which can still change its sign
    // within 32 bits.
    EXPECT_EQ(turn(p, "sys://scroll?axis=y&delta=1e12"), Scrolls({{0, 2147483647}}));
    EXPECT_EQ(turn(p, "sys://scroll?axis=y&delta=-1e12"), Scrolls({{0, -2147483647}}));
    EXPECT_EQ(turn(p, "sys://scroll?axis=y&delta=inf"), Scrolls{});
    // Neither the cut-off excess nor the infinite turn stays behind as a remainder, so a plain
    // turn gives exactly 12 again.
    EXPECT_EQ(turn(p, "sys://scroll?axis=y&delta=1"), Scrolls({{0, 12}}));
}

TEST_F(ScrollKnob, ControlProcessorHandsBothPrefixesOver)
{
    LogCapture log;
    PadModeControlProcessor::shared().execute(std::nullopt, "sys://knob/scroll?axis=y&delta=1", nullptr);
    PadModeControlProcessor::shared().execute(std::nullopt, "sys://scroll?axis=y&delta=-1", nullptr);
    // The control processor passes the work to the shared scroll processor, so that is the one to
    // wait for.
    PadModeScrollProcessor::shared().waitUntilIdle();
    EXPECT_EQ(input->take(), Scrolls({{0, 12}, {0, -12}}));
    EXPECT_EQ(log.lines().size(), 2); // the trigger lines only
}

// The XTest wheel knows whole notches: one per 12 pixels, the rest kept.
using WheelOnX = ControlOnX;

TEST_F(WheelOnX, NotchPerTwelvePixels)
{
    InputSynth& in = InputSynth::shared();
    in.postScroll(0, 12);  // one notch up
    in.postScroll(0, -30); // two down, 6 px left over
    in.postScroll(0, -6);  // the rest: one more down
    in.postScroll(-24, 0); // two left
    in.postScroll(5, 0);   // nothing yet
    in.postScroll(7, 0);   // one right
    // Seven notches with a down and an up each make 14 events. Button 4 is up, 5 down, 6 left and
    // 7 right.
    ASSERT_TRUE(recorder->waitForCount(14, 2000));
    // Gives a surplus event time to arrive before the whole list is compared.
    spin(50);
    EXPECT_EQ(recorder->texts(),
        QStringList({"down button 4", "up button 4", "down button 5", "up button 5", "down button 5", "up button 5",
            "down button 5", "up button 5", "down button 6", "up button 6", "down button 6", "up button 6",
            "down button 7", "up button 7"}));
}

TEST_F(WheelOnX, ScrollKnobTurnReachesTheServer)
{
    // Two units down are -24 px, which makes two notches and four events.
    PadModeControlProcessor::shared().execute(std::nullopt, "sys://scroll?axis=y&delta=-2", nullptr);
    ASSERT_TRUE(recorder->waitForCount(4, 2000));
    spin(50);
    EXPECT_EQ(recorder->texts(), QStringList({"down button 5", "up button 5", "down button 5", "up button 5"}));
}

} // namespace
