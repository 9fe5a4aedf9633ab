/*
 * Turns sample buffers into two smoothed meter levels and decides whether they are due for
 * sending. process mixes rms and peak per channel, maps the mix to a decibel-based level, smooths
 * it against the previous buffer, then applies the silence and rate checks. These states carry
 * over between calls, so buffers must arrive in order.
 */
#include "monitor/AudioLevelMeter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace kestrune {

namespace {

uint8_t levelByte(float level)
{
    const float scaled = std::trunc(level * 255.0f);
    if (!(scaled > 0.0f)) // also NaN
        return 0;
    return scaled >= 255.0f ? 255 : uint8_t(scaled);
}

struct ChannelMix {
    float left = 0;
    float right = 0;
};

// Mono feeds both sides from channel 0, and channels past the second are ignored. The caller must
// rule out zero frames, since the rms divides by their number.
template <typename Sample, typename ToFloat>
ChannelMix mixes(const Sample* samples, int channels, size_t frames, ToFloat toFloat)
{
    const int rightChannel = channels > 1 ? 1 : 0;
    double squaresL = 0, squaresR = 0;
    float peakL = 0, peakR = 0;
    for (size_t i = 0; i < frames; ++i) {
        const Sample* frame = samples + i * size_t(channels);
        const float l = toFloat(frame[0]);
        const float r = toFloat(frame[rightChannel]);
        squaresL += double(l) * l;
        squaresR += double(r) * r;
        peakL = std::max(peakL, std::fabs(l));
        peakR = std::max(peakR, std::fabs(r));
    }
    const float rmsL = float(std::sqrt(squaresL / double(frames)));
    const float rmsR = float(std::sqrt(squaresR / double(frames)));
    return {0.6f * rmsL + 0.4f * peakL, 0.6f * rmsR + 0.4f * peakR};
}

// While silence goes on, a glance at the first samples saves the full pass.
bool stillSilent(const AudioBufferView& b)
{
    // Counts single samples, not frames; with at least one channel, n stays within the buffer.
    const size_t n = std::min<size_t>(b.frames, 128);
    if (b.format == SampleFormat::Float32) {
        const auto* s = static_cast<const float*>(b.data);
        float peak = 0;
        for (size_t i = 0; i < n; ++i)
            peak = std::max(peak, std::fabs(s[i]));
        return peak < 0.001f;
    }
    if (b.format == SampleFormat::Int16) {
        const auto* s = static_cast<const int16_t*>(b.data);
        for (size_t i = 0; i < n; ++i)
            if (std::abs(int(s[i])) > 32)
                return false;
        return true;
    }
    return false;
}

} // namespace

QByteArray vuLevelMessage(float left, float right)
{
    QByteArray packet(3, '\0');
    packet[0] = 'V';
    packet[1] = char(levelByte(left));
    packet[2] = char(levelByte(right));
    return packet;
}

float AudioLevelMeter::levelFromMix(float mix)
{
    if (!(mix > 0.003f))
        return 0;
    // Maps -24 dB to 0 and 0 dB to 1: a mix of 0.5 is about -6 dB, so v is about 0.75 and the
    // level about 0.64.
    const float v = (20.0f * std::log10(mix) + 24.0f) / 24.0f;
    if (v < 0)
        return 0;
    return std::min(0.85f * v, 1.0f);
}

std::optional<AudioLevelMeter::Levels> AudioLevelMeter::process(const AudioBufferView& buffer, double nowSeconds)
{
    if (buffer.frames < 1 || buffer.channels < 1 || !buffer.data)
        return std::nullopt;
    // Both levels must have decayed to 0 first, or skipping the pass would freeze the meter
    // halfway down.
    if (hasSentSilence_ && currentSmoothL_ == 0 && currentSmoothR_ == 0 && stillSilent(buffer))
        return std::nullopt;

    ChannelMix mix;
    if (buffer.format == SampleFormat::Float32)
        mix = mixes(static_cast<const float*>(buffer.data), buffer.channels, buffer.frames, [](float s) { return s; });
    else if (buffer.format == SampleFormat::Int16)
        mix = mixes(static_cast<const int16_t*>(buffer.data), buffer.channels, buffer.frames,
            [](int16_t s) { return float(s) * 3.0517578125e-05f; });
    else
        return std::nullopt;

    const float newL = levelFromMix(mix.left);
    const float newR = levelFromMix(mix.right);
    // Rise at once, fall gently: the decay is per buffer, not per unit of time.
    currentSmoothL_ = currentSmoothL_ > newL ? 0.065f * newL + decayFactor * currentSmoothL_ : newL;
    currentSmoothR_ = currentSmoothR_ > newR ? 0.065f * newR + decayFactor * currentSmoothR_ : newR;
    // The decay by itself just creeps towards 0; this cut-off makes it reach exactly 0, which the
    // silence tests compare against.
    if (currentSmoothL_ < 0.008f)
        currentSmoothL_ = 0;
    if (currentSmoothR_ < 0.008f)
        currentSmoothR_ = 0;

    const bool silence = currentSmoothL_ == 0 && currentSmoothR_ == 0;
    if (silence && hasSentSilence_)
        return std::nullopt;
    // A zero packet held back here leaves hasSentSilence_ false, so the next silent buffer tries
    // again.
    if (lastSendTime_ && nowSeconds - *lastSendTime_ < sendInterval)
        return std::nullopt;
    lastSendTime_ = nowSeconds;
    hasSentSilence_ = silence;
    return Levels {currentSmoothL_, currentSmoothR_};
}

} // namespace kestrune
