#pragma once
#include <QPointF>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

struct xcb_connection_t;

namespace kestrune::test {

// An X client of the test: asks the server where the pointer is and which
// buttons are down, and records the raw key and button events (XInput 2)
// the server receives, as "down button 1", "up a" and so on.
class XProbe {
public:
    struct Event {
        QString text;
        uint32_t serverTime = 0;
    };
    struct Pointer {
        QPointF position;
        uint16_t mask = 0; // XCB_BUTTON_MASK_1 ...
    };
    explicit XProbe(const QString& display);
    ~XProbe();
    bool ok() const { return ok_; }

    Pointer pointer() const;
    std::vector<Event> events() const;
    QStringList texts() const;
    void clear();

    // Turns the Qt event loop until pred holds or the time runs out.
    static bool waitUntil(const std::function<bool()>& pred, int timeoutMs = 3000);
    // Turns it for a while (for "nothing more happens").
    static void settle(int ms);

private:
    void run();
    QString keyName(uint32_t keycode) const;

    xcb_connection_t* conn_ = nullptr;   // events, on the reader thread
    xcb_connection_t* query_ = nullptr;  // pointer queries, on the caller's thread
    uint32_t root_ = 0;
    bool ok_ = false;
    uint8_t xiOpcode_ = 0;
    uint8_t minKeycode_ = 8;
    uint8_t perKeycode_ = 0;
    std::vector<uint32_t> keymap_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<Event> events_;
    std::thread thread_;
};

} // namespace kestrune::test
