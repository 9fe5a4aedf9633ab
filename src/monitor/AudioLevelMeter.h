#pragma once
#include <QByteArray>

#include <cstddef>
#include <optional>

namespace kestrune {

enum class SampleFormat { Float32, Int16, Other };

// One buffer of interleaved samples.
struct AudioBufferView {
    SampleFormat format = SampleFormat::Float32;
    int channels = 0;
    size_t frames = 0;
    const void* data = nullptr;
};

// The 3-byte level packet: 'V', then left and right as level x 255,
// truncated and clamped to 0..255.
QByteArray vuLevelMessage(float left, float right);

// Turns audio buffers into smoothed left/right VU levels (0 to 1) and
// decides when a level packet goes out: at most one per sendInterval, and
// one packet of two zeros for a silent stretch. Not thread-safe: one owner
// (the capture's audio queue).
class AudioLevelMeter {
public:
    static constexpr float decayFactor = 0.935f;
    static constexpr double sendInterval = 1.0 / 60.0;

    struct Levels {
        float left = 0;
        float right = 0;
    };

    // Level of one channel's mix of 0.6 x rms + 0.4 x peak (full scale gives 0.85).
    static float levelFromMix(float mix);

    // Updates the smoothed levels from one buffer; nowSeconds is a monotonic
    // time. Returns the levels to send now, or nothing.
    std::optional<Levels> process(const AudioBufferView& buffer, double nowSeconds);

    float currentSmoothL() const { return currentSmoothL_; }
    float currentSmoothR() const { return currentSmoothR_; }
    bool hasSentSilence() const { return hasSentSilence_; }

private:
    float currentSmoothL_ = 0;
    float currentSmoothR_ = 0;
    std::optional<double> lastSendTime_;
    bool hasSentSilence_ = false;
};

} // namespace kestrune
