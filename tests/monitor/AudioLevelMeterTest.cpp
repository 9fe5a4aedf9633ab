/*
 * Checks the level meter with synthetic buffers and invented timestamps, so no sound device or
 * real clock takes part. Samples go through view() into AudioLevelMeter::process(), which returns
 * a pair of levels when a packet is due and nothing otherwise. The meter keeps its smoothing, its
 * send time and its silence flag between calls, so the order of the calls and their rising times
 * matter within a test. Blocks that need a fresh state build their own meter.
 */
#include "monitor/AudioLevelMeter.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

using namespace kestrune;

namespace {

// Interleaved 1 kHz sine at 48 kHz, 10 ms, every channel the same.
std::vector<float> sine(int channels, float amplitude = 1.0f, size_t frames = 480)
{
    // The default 480 frames hold ten whole periods of 48 samples, and frame 12 of each falls on
    // the crest, so the peak is exactly the amplitude.
    std::vector<float> s(frames * size_t(channels));
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s[i * size_t(channels) + size_t(c)] = amplitude * float(std::sin(2.0 * M_PI * 1000.0 * double(i) / 48000.0));
    return s;
}

// The view only points into the vector, so the vector must outlive the process() call. The frame
// count is per channel: 960 samples in stereo are 480 frames.
AudioBufferView view(const std::vector<float>& s, int channels)
{
    return {SampleFormat::Float32, channels, s.size() / size_t(channels), s.data()};
}

uint8_t byteOf(float level)
{
    // QByteArray holds plain char, which may be signed: without the cast 201 could compare as -55.
    return uint8_t(vuLevelMessage(level, level)[1]);
}

} // namespace

TEST(AudioLevel, LevelArithmetic)
{
    EXPECT_FLOAT_EQ(AudioLevelMeter::levelFromMix(1.0f), 0.85f);
    EXPECT_EQ(AudioLevelMeter::levelFromMix(0.05f), 0.0f);  // above the gate, below -24 dB
    EXPECT_EQ(AudioLevelMeter::levelFromMix(0.003f), 0.0f); // the gate itself
    EXPECT_FLOAT_EQ(AudioLevelMeter::levelFromMix(2.0f), 1.0f);
    // Levels are clamped to 0..1 and scaled by 255 with the fraction cut off: 0.85 gives 216.75,
    // hence 216 (0xd8). The explicit length 3 keeps zero bytes in the expected array.
    EXPECT_EQ(vuLevelMessage(0.85f, 1.0f), QByteArray("V\xd8\xff", 3));
    EXPECT_EQ(vuLevelMessage(-0.2f, 3.0f), QByteArray("V\x00\xff", 3));
    EXPECT_EQ(vuLevelMessage(NAN, 0.5f), QByteArray("V\x00\x7f", 3));
}

TEST(AudioLevel, FullScaleSineGives201InEveryLayout)
{
    {
        AudioLevelMeter meter;
        const auto s = sine(2);
        const auto levels = meter.process(view(s, 2), 1.0);
        ASSERT_TRUE(levels);
        EXPECT_EQ(byteOf(levels->left), 201);
        EXPECT_EQ(byteOf(levels->right), 201);
    }
    {
        AudioLevelMeter meter; // mono: both sides from the one channel
        const auto s = sine(1);
        const auto levels = meter.process(view(s, 1), 1.0);
        ASSERT_TRUE(levels);
        EXPECT_EQ(levels->left, levels->right);
        EXPECT_EQ(byteOf(levels->left), 201);
    }
    {
        AudioLevelMeter meter; // 16-bit samples, left loud and right silent
        const auto f = sine(2);
        std::vector<int16_t> s(f.size());
        for (size_t i = 0; i < f.size(); ++i)
            s[i] = i % 2 == 0 ? int16_t(std::lround(f[i] * 32767.0f)) : 0;
        // Only the left samples are filled, so an exact zero on the right shows that the channels
        // are not mixed.
        const auto levels = meter.process({SampleFormat::Int16, 2, 480, s.data()}, 1.0);
        ASSERT_TRUE(levels);
        EXPECT_EQ(byteOf(levels->left), 201);
        EXPECT_EQ(levels->right, 0.0f);
    }
    {
        AudioLevelMeter meter;
        const auto s = sine(2);
        EXPECT_FALSE(meter.process({SampleFormat::Other, 2, 480, s.data()}, 1.0));
        EXPECT_FALSE(meter.process({SampleFormat::Float32, 2, 0, s.data()}, 1.0));
    }
}

TEST(AudioLevel, DecayThenOneSilencePacketThenNothing)
{
    AudioLevelMeter meter;
    const std::vector<float> loud(960, 1.0f); // mix 1: level 0.85
    const std::vector<float> quiet(960, 0.0f);
    double t = 10.0;
    auto next = [&](const std::vector<float>& s) {
        // Steps of 20 ms are longer than the 1/60 s send interval, so a missing packet here is
        // never the throttle's doing.
        t += 0.02;
        return meter.process(view(s, 2), t);
    };
    ASSERT_TRUE(next(loud));
    EXPECT_FLOAT_EQ(meter.currentSmoothL(), 0.85f);

    int buffers = 0;
    std::optional<AudioLevelMeter::Levels> last;
    // The cap of 200 makes a level that never reaches zero fail the count below instead of hanging
    // the test.
    while (meter.currentSmoothL() > 0 && buffers < 200) {
        last = next(quiet);
        ++buffers;
    }
    EXPECT_EQ(buffers, 70);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->left, 0.0f);
    EXPECT_EQ(last->right, 0.0f);
    EXPECT_TRUE(meter.hasSentSilence());
    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE(next(quiet));
    // A faint hiss under the pre-check's threshold stays silent; sound comes back at once.
    EXPECT_FALSE(next(std::vector<float>(960, 0.0005f)));
    const auto back = next(loud);
    ASSERT_TRUE(back);
    EXPECT_EQ(byteOf(back->left), 216);
}

TEST(AudioLevel, ThrottleUpdatesSmoothingButSendsAtMostSixtyASecond)
{
    AudioLevelMeter meter;
    const auto s = sine(2);
    const auto half = sine(2, 0.5f);
    ASSERT_TRUE(meter.process(view(s, 2), 100.0));
    const float before = meter.currentSmoothL();
    EXPECT_FALSE(meter.process(view(half, 2), 100.005));
    EXPECT_LT(meter.currentSmoothL(), before);
    // Still refused, as about 15.7 ms have passed since the packet at 100.0. The next call passes
    // at about 16.8 ms, so refused buffers do not restart the interval.
    EXPECT_FALSE(meter.process(view(half, 2), 100.0 + 1.0 / 60.0 - 0.001));
    EXPECT_TRUE(meter.process(view(half, 2), 100.0 + 1.0 / 60.0 + 0.0001));

    int sent = 0;
    for (int i = 0; i < 1000; ++i) // one buffer a millisecond for one second
        sent += meter.process(view(s, 2), 200.0 + i * 0.001) ? 1 : 0;
    // With buffers on whole milliseconds the 16.7 ms interval is first exceeded at 17 ms, which
    // gives about 59 packets; the lower bound leaves a little room.
    EXPECT_LE(sent, 60);
    EXPECT_GE(sent, 55);
}
