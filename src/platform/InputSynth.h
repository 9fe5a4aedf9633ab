#pragma once
#include <QPointF>
#include <QString>
#include <cstdint>
#include <memory>

namespace kestrune {

// Modifier flags as the host's model carries them.
enum ModifierFlag : uint32_t {
    ModShift = 1u << 0,
    ModControl = 1u << 1,
    ModOption = 1u << 2, // Alt on Linux
    ModCommand = 1u << 3, // Super on Linux
};

enum class MouseButton { Left, Right, Middle };

// Synthesised keyboard, pointer and wheel events. Key codes are macOS
// virtual key codes (the model keeps them); the backend maps them.
class InputSynth {
public:
    virtual ~InputSynth() = default;
    virtual bool available() const = 0;
    // Presses (down) or releases one key with the given modifiers held; the
    // backend presses the modifier keys before a key down and releases them
    // after the key up itself.
    virtual bool postKey(uint16_t macKeyCode, bool down, uint32_t modifiers) = 0;
    // Tells the system that no modifier is held any more: releases every
    // modifier key this backend still holds down.
    virtual bool releaseHeldModifiers() { return true; }
    // Releases every key, modifier and button this backend still holds down
    // (also done when the backend goes away).
    virtual void releaseEverything() { }
    virtual QPointF pointerPosition() const = 0;
    virtual bool movePointer(QPointF globalPos, bool buttonHeld) = 0;
    virtual bool postButton(MouseButton button, bool down, QPointF globalPos, int clickState) = 0;
    // Wheel motion in pixels (positive dy is up, positive dx is right); a
    // backend that only knows whole notches keeps the remainder itself.
    virtual bool postScroll(int32_t dxPixels, int32_t dyPixels) = 0;

    // The way the events go, for the log ("XTest", ...).
    virtual QString backendName() const { return {}; }
    // Which windows the events cannot reach on this desktop; empty when they
    // reach every window.
    virtual QString limitation() const { return {}; }

    static InputSynth& shared();
    static void setShared(std::unique_ptr<InputSynth> backend);
};

// The backend for this session, chosen once and logged: XTest on X11; on
// Wayland Mutter's remote desktop interface (GNOME), else the desktop
// portal's, else XTest, which reaches XWayland windows only. An empty bus
// address is the session bus.
std::unique_ptr<InputSynth> makeLinuxInputSynth();
std::unique_ptr<InputSynth> chooseLinuxInputSynth(bool waylandSession, const QString& busAddress);

std::unique_ptr<InputSynth> makeXTestInputSynth(QString limitation = {});
// Null when the service is not on the bus.
std::unique_ptr<InputSynth> makeMutterInputSynth(const QString& busAddress);
std::unique_ptr<InputSynth> makePortalInputSynth(const QString& busAddress);

// WAYLAND_DISPLAY set or XDG_SESSION_TYPE=wayland.
bool isWaylandSession();

} // namespace kestrune
