#pragma once
#include "XKeymap.h"

#include <QPointF>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

struct xcb_connection_t;

namespace kestrune::test {

// One key or button event as the X server delivered it to every client.
struct XInputEvent {
    bool key = true;  // key or button
    bool down = true;
    uint32_t detail = 0;     // keycode or button number
    uint32_t serverTime = 0; // server milliseconds
    QString text;            // "down c", "up Super_L", "down button 4"
};

// A small X client of the test: it records the raw key and button events
// (XInput 2) the server receives on the root window, so a test sees what
// the server really got, and asks where the pointer is and which buttons
// are down.
class XEventRecorder {
public:
    struct Pointer {
        QPointF position;
        uint16_t mask = 0; // XCB_BUTTON_MASK_1 ...
    };

    explicit XEventRecorder(const QString& display);
    ~XEventRecorder();
    bool ok() const { return ok_; }

    std::vector<XInputEvent> events() const;
    QStringList texts() const;
    void clear();
    Pointer pointer() const;

    // Turns the Qt event loop until pred holds for the events or the time
    // runs out; returns whether it held.
    bool waitFor(const std::function<bool(const std::vector<XInputEvent>&)>& pred, int timeoutMs);
    bool waitForCount(size_t n, int timeoutMs);

private:
    void run();
    QString nameOf(bool key, uint32_t detail) const;

    xcb_connection_t* conn_ = nullptr;  // events, on the reader thread
    xcb_connection_t* query_ = nullptr; // pointer queries, on the caller's thread
    uint32_t root_ = 0;
    bool ok_ = false;
    uint8_t xiOpcode_ = 0;
    XKeymap keymap_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<XInputEvent> events_;
    std::thread thread_;
};

} // namespace kestrune::test
