#pragma once
#include "XKeymap.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

struct xcb_connection_t;

namespace kestrune::test {

// Another application of the test: one small window on a connection of its
// own that records the KeyPress events the server delivers to it (what a
// focused application really gets, unlike raw XInput events, which flow
// during a grab too). It can also take the keyboard itself.
class XKeyWindow {
public:
    struct Press {
        uint32_t keycode = 0;
        uint32_t keysym = 0; // the keycode's base-level keysym
        uint16_t state = 0; // modifier mask
    };

    explicit XKeyWindow(const QString& display, const QString& title = QStringLiteral("kt-key-window"));
    ~XKeyWindow();
    bool ok() const { return ok_; }
    uint32_t window() const { return window_; }

    // Gives the window the input focus and waits until the server says so.
    bool focus(int timeoutMs = 10000);
    void unmap();
    // An active keyboard grab of this client, as another application holds one.
    bool grabKeyboard();
    void ungrabKeyboard();

    std::vector<Press> presses() const;
    void clear();
    // Runs the Qt event loop until a press of that keysym arrived.
    bool waitForPress(uint32_t keysym, int timeoutMs);

private:
    void run();

    xcb_connection_t* conn_ = nullptr; // events, on the reader thread
    xcb_connection_t* control_ = nullptr; // requests, on the caller's thread
    uint32_t window_ = 0;
    uint32_t root_ = 0;
    bool ok_ = false;
    XKeymap keymap_;
    std::atomic<bool> stop_ {false};
    mutable std::mutex mutex_;
    std::vector<Press> presses_;
    std::thread thread_;
};

} // namespace kestrune::test
