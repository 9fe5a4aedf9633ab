#pragma once
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace kestrune {

// One key press: the key's keysym at the base level of its first group (the
// "1" key gives XK_1 with Shift held too), and the modifiers held before it
// went down, as ModifierFlag bits (platform/InputSynth.h): Control, Alt as
// Option, Shift, Super as Command.
struct KeyStroke {
    uint32_t keysym = 0;
    uint32_t modifiers = 0;
    bool operator==(const KeyStroke&) const = default;
};

// Why a capture ended without stop().
enum class KeyCaptureEnd {
    ServerEnded, // the server broke the grab, or the display went away
    WindowDeactivated, // the owner window lost the input focus
    WindowGone, // the owner window was unmapped or destroyed
};

// Takes the keyboard: while it captures, every key press comes here and
// reaches nothing else. On X11 that is every key of every application; on
// Wayland, which has no global grab, the keys typed into the host's own
// windows. Main thread only.
class KeyCapture {
public:
    struct Handlers {
        std::function<void(const KeyStroke&)> keyPressed;
        // The capture is over and the keyboard released; stop() is not needed.
        std::function<void(KeyCaptureEnd)> ended;
    };
    virtual ~KeyCapture() = default;

    // False where no capture can be had (no X display; the X grab in a Wayland session).
    virtual bool available() const = 0;
    // Starts capturing; ownerWindow (a native window id, 0 for none) ends the
    // capture when it loses the focus or goes away. False when refused, with
    // the reason in *error; a running capture is stopped first.
    virtual bool start(uint64_t ownerWindow, Handlers handlers, QString* error = nullptr) = 0;
    // Releases the keyboard at once; handlers are not called afterwards.
    virtual void stop() = 0;
    virtual bool isCapturing() const = 0;

    static KeyCapture& shared();
    static void setShared(std::unique_ptr<KeyCapture> backend);
};

// The capture for this session: the Wayland one in a Wayland session, else
// the X11 one.
std::unique_ptr<KeyCapture> makeLinuxKeyCapture();
// An active keyboard grab on the root window over a connection of its own.
std::unique_ptr<KeyCapture> makeX11KeyCapture();
// The keys typed into the host's own windows, taken before any window sees them.
std::unique_ptr<KeyCapture> makeWaylandKeyCapture();

} // namespace kestrune
