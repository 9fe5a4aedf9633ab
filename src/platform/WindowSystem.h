#pragma once
#include <QList>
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
class WindowSystem {
public:
    virtual ~WindowSystem() = default;
    virtual bool available() const = 0;
    virtual QList<WindowInfo> windowsFrontToBack() = 0;
    virtual std::optional<uint64_t> activeWindow() = 0;
    virtual bool activate(uint64_t window) = 0; // un-minimises and raises too
    virtual bool minimize(uint64_t window) = 0;
    virtual bool moveResize(uint64_t window, QRect frame) = 0;
    virtual int desktopCount() = 0;
    virtual int currentDesktop() = 0;
    virtual bool setCurrentDesktop(int desktop) = 0;
    virtual bool showDesktop(bool show) = 0;

    static WindowSystem& shared();
    static void setShared(std::unique_ptr<WindowSystem> backend);
};

std::unique_ptr<WindowSystem> makeLinuxWindowSystem();

} // namespace kestrune
