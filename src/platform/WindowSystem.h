#pragma once
#include <QList>
#include <QMargins>
#include <QRect>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

namespace kestrune {

struct WindowInfo {
    uint64_t id = 0; // the X window id: the window number of the design
    int64_t pid = 0; // 0 when the window names none
    QString wmClass; // WM_CLASS class part
    QString wmInstance; // WM_CLASS instance part
    QString title;
    QRect frame; // outer frame, frame extents included, global coordinates
    int desktop = -1; // -1: on every desktop or unknown
    bool minimized = false;
    bool normalOrDialog = true;
};

// Top-level windows, their frames, raise and minimise, and desktops (Spaces).
//
// The Linux backend speaks EWMH to the running window manager over one xcb
// connection opened lazily from $DISPLAY (and reopened when the server went
// away). Every call is safe from any thread. Requests that change a window
// are handed to the window manager and return once sent: the change shows a
// moment later, as the manager carries it out. Where no X display or no EWMH
// window manager is reachable, available() is false and every call fails.
//
// Frames are always outer frames (decorations included), in root-window
// coordinates with the origin at the top-left: what windowsFrontToBack()
// reports can be handed back to moveResize() unchanged.
class WindowSystem {
public:
    virtual ~WindowSystem() = default;
    virtual bool available() const = 0;
    // Every managed top-level window of every desktop, frontmost first
    // (the manager's stacking order). Filter by normalOrDialog, minimized and
    // desktop as needed.
    virtual QList<WindowInfo> windowsFrontToBack() = 0;
    virtual std::optional<uint64_t> activeWindow() = 0;
    // Un-minimises, switches to its desktop, raises and focuses it.
    virtual bool activate(uint64_t window) = 0;
    // Iconifies (ICCCM WM_CHANGE_STATE).
    virtual bool minimize(uint64_t window) = 0;
    // Places the outer frame; a maximised window is un-maximised first.
    virtual bool moveResize(uint64_t window, QRect frame) = 0;
    virtual int desktopCount() = 0;
    virtual int currentDesktop() = 0; // -1 when unknown
    virtual bool setCurrentDesktop(int desktop) = 0;
    virtual bool showDesktop(bool show) = 0;

    // Added later; defaults keep older fakes compiling.

    // The current state of one window, or nothing when it is gone.
    virtual std::optional<WindowInfo> window(uint64_t id)
    {
        for (const auto& w : windowsFrontToBack())
            if (w.id == id)
                return w;
        return std::nullopt;
    }
    // Brings a minimised window back without moving it to another desktop.
    virtual bool unminimize(uint64_t window) { return activate(window); }
    // Puts the window on top of the stack without giving it the focus.
    virtual bool raise(uint64_t window) { return activate(window); }
    // Decoration sizes around the client area (zero when none are known).
    virtual QMargins frameExtents(uint64_t window) { return {}; }
    // Moves the window to another desktop; -1 puts it on all of them.
    virtual bool moveToDesktop(uint64_t window, int desktop) { return false; }

    static WindowSystem& shared();
    static void setShared(std::unique_ptr<WindowSystem> backend);
};

std::unique_ptr<WindowSystem> makeLinuxWindowSystem();

} // namespace kestrune
