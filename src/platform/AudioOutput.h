#pragma once
#include <memory>
#include <optional>

namespace kestrune {

// Volume (0.0 to 1.0) and mute of the default output device.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual bool available() const = 0;
    virtual std::optional<double> volume() = 0;
    virtual bool setVolume(double scalar) = 0;
    virtual std::optional<bool> isMuted() = 0;
    virtual bool setMuted(bool muted) = 0;
    // Whether the default output offers a monitor source, from which what
    // the computer plays can be recorded.
    virtual bool defaultOutputHasMonitor() { return false; }

    static AudioOutput& shared();
    static void setShared(std::unique_ptr<AudioOutput> backend);
};

std::unique_ptr<AudioOutput> makeLinuxAudioOutput();

} // namespace kestrune
