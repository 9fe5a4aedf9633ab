#pragma once
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace kestrune {

// Where the intakes hand the messages they carry out themselves. Set by the
// application at start-up; an unset entry makes its message do nothing.
//
// The pointer, knob and display entries run on the receiving thread (the
// session's delegate queue, or the thread the USB link delivers on), the
// others on the main thread.
struct IntakeServices {
    // ---- receiving thread ----
    // Trackpad processor: the active PAD (when given) becomes current, its
    // pointer settings are read and the pointer moves by (dx, dy) x accel,
    // as a drag while a drag is held.
    std::function<void(double dx, double dy, const std::optional<QString>& buttonId)> mouseMove;
    std::function<void(double dx, double dy, const std::optional<QString>& buttonId)> mouseScroll;
    std::function<void(const std::optional<QString>& buttonId, const QString& button)> mouseClick;
    // Left button down / up at the pointer; the processor's drag state follows.
    std::function<void()> mouseDragStart;
    std::function<void()> mouseDragEnd;
    std::function<void(double dx, double dy, const std::optional<QString>& buttonId)> mouseSwipe;
    // The CONTROL processor's output volume (only control 1 has an effect there).
    std::function<void(int64_t cc, double value)> controlCC;
    // The software dimmer: brightness 0..1 of a display (0 = every display), blackout toggle.
    std::function<void(double value, uint8_t display)> displayBrightness;
    std::function<void(uint8_t display)> displayBlackout;

    // ---- main thread ----
    // The WORKSPACE processor with no PAD record:
    // "sys://workspace/restore?preset=<name>" and the remote's name.
    std::function<void(const QString& url, const QString& peerName)> workspaceRestore;
    // A trackpad gesture bound to a "sys://shortcut..." address: the CONTROL processor.
    std::function<void(const QString& url)> shortcutGesture;
};

} // namespace kestrune
