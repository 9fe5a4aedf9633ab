#include "actions/control/ControlHost.h"
#include "actions/control/PadModeControlProcessor.h"
#include "platform/AudioOutput.h"
#include "support/LogCapture.h"
#include "support/PulseServer.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <atomic>

using namespace kestrune;
using namespace kestrune::test;

namespace {

struct CountingHost final : ControlHost {
    std::atomic<int> pushes{0};
    void pushSystemInfo() override { ++pushes; }
};

// The real PulseAudio backend against a private daemon with a null sink.
class MuteVolume : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new PulseServer; }
    static void TearDownTestSuite()
    {
        // The shared backend goes first, so that it does not outlive the daemon it talks to.
        AudioOutput::setShared(nullptr);
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override
    {
        KESTRUNE_REQUIRE_PULSE(*server_);
        AudioOutput::setShared(makeLinuxAudioOutput());
        ASSERT_TRUE(AudioOutput::shared().available());
        // Mute and volume live in the daemon and would carry over from the test before. Raw volume
        // 65536 is 100 %.
        server_->pactl({"set-sink-mute", "test", "0"});
        server_->pactl({"set-sink-volume", "test", "65536"});
    }
    // The first channel's raw volume as pactl reports it.
    long sinkVolume() const
    {
        // A channel reads like "front-left: 32768 / 50% /", so the pattern takes the digits
        // between a colon and a slash. Without a match the result is -1, which equals no expected
        // volume.
        const QString out = QString::fromUtf8(server_->pactl({"get-sink-volume", "test"}));
        const auto m = QRegularExpression(R"(:\s*(\d+)\s*/)").match(out);
        return m.hasMatch() ? m.captured(1).toLong() : -1;
    }
    bool sinkMuted() const { return server_->pactl({"get-sink-mute", "test"}).contains("yes"); }
    void press(const QString& url, ControlHost* host)
    {
        PadModeControlProcessor::shared().execute(std::nullopt, url, host);
    }

    LogCapture log;
    static inline PulseServer* server_ = nullptr;
};

TEST_F(MuteVolume, VolumeKnobSetsTheSinkLinearly)
{
    auto& p = PadModeControlProcessor::shared();
    // The rows build on each other: the two ignored inputs, control 2 and NaN, expect the 16384
    // that 0.25 left behind (0.25 * 65536). Values outside 0 to 1 are clamped, so 1.7 gives 65536.
    struct {
        int64_t cc;
        double value;
        long expected;
    } cases[] = {
        {1, 0.5, 32768},
        {1, 1.7, 65536},
        {1, -0.2, 0},
        {1, 0.25, 16384},
        {2, 0.9, 16384}, // another control number: unchanged
        {1, std::nan(""), 16384},
        {1, 1.0, 65536},
    };
    for (const auto& c : cases) {
        p.setOutputVolume(c.cc, c.value);
        EXPECT_EQ(sinkVolume(), c.expected) << c.cc << " " << c.value;
    }
}

TEST_F(MuteVolume, VolumeReadsBackWhatPactlSet)
{
    server_->pactl({"set-sink-volume", "test", "49152"});
    // 49152 / 65536 is 0.75. A failed read becomes -1 and fails the comparison.
    EXPECT_DOUBLE_EQ(AudioOutput::shared().volume().value_or(-1), 0.75);
    server_->pactl({"set-sink-volume", "test", "150%"});
    // Volume above 100 % is reported as 1.0, although the sink itself stands at 150 %.
    EXPECT_DOUBLE_EQ(AudioOutput::shared().volume().value_or(-1), 1.0);
    server_->pactl({"set-sink-mute", "test", "1"});
    EXPECT_EQ(AudioOutput::shared().isMuted(), true);
}

TEST_F(MuteVolume, SetVolumeKeepsTheBalance)
{
    server_->pactl({"set-sink-volume", "test", "65536", "32768"});
    // The louder channel takes the new value and the other keeps its ratio: 65536 and 32768 become
    // 32768 and 16384.
    AudioOutput::shared().setVolume(0.5);
    const QString out = QString::fromUtf8(server_->pactl({"get-sink-volume", "test"}));
    EXPECT_TRUE(out.contains("32768")) << out.toStdString();
    EXPECT_TRUE(out.contains("16384")) << out.toStdString();
}

TEST_F(MuteVolume, TwoMutePressesLeaveTheMuteAsItWas)
{
    CountingHost host;
    press("sys://volume?action=toggle_mute", &host);
    EXPECT_TRUE(sinkMuted());
    press("sys://volume?action=toggle_mute", &host);
    EXPECT_FALSE(sinkMuted());
    // Without a wait before the checks, the toggle, its log line and the host push must all be
    // done when execute returns.
    EXPECT_EQ(log.lines().filter("🔊 System Mute Toggled").size(), 2);
    EXPECT_EQ(host.pushes, 2);
    press("sys://volume?action=toggle_mute", nullptr); // a press without a host
    EXPECT_TRUE(sinkMuted());
}

TEST_F(MuteVolume, OtherVolumeAddressesDoNothing)
{
    CountingHost host;
    for (const char* url : {"sys://volume?action=TOGGLE_MUTE", "sys://volume?type=bh_knob", "sys://volume",
             "sys://knob/volume?action=toggle_mute", "sys://control", "sys://monitor/volume",
             "sys://dimmer?target=1&type=vl_dimmer", "sys://volume?action=toggle_mute x"}) {
        log.clear();
        press(QString::fromUtf8(url), &host);
        EXPECT_EQ(log.lines(), QStringList({QString("🎛️ CONTROL Mode Triggered: ") + url})) << url;
    }
    EXPECT_FALSE(sinkMuted());
    // The push count shows what the mute flag cannot: two wrong toggles would cancel each other
    // out.
    EXPECT_EQ(host.pushes, 0);
}

TEST_F(MuteVolume, NoServerMeansNoToggledLineButFreshFigures)
{
    const QByteArray saved = qgetenv("PULSE_SERVER");
    // The variable must change before the new backend is made, so that this one looks for a socket
    // that does not exist.
    qputenv("PULSE_SERVER", "unix:/nonexistent/native");
    AudioOutput::setShared(makeLinuxAudioOutput());
    CountingHost host;
    press("sys://volume?action=toggle_mute", &host);
    EXPECT_FALSE(AudioOutput::shared().setVolume(0.5));
    EXPECT_FALSE(AudioOutput::shared().available());
    qputenv("PULSE_SERVER", saved);
    EXPECT_FALSE(log.contains("🔊 System Mute Toggled"));
    EXPECT_TRUE(log.contains("⚠️ System mute unchanged"));
    // The host is told even though the toggle failed.
    EXPECT_EQ(host.pushes, 1);
    EXPECT_FALSE(sinkMuted());
}

} // namespace
