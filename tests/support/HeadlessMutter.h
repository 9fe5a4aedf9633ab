#pragma once
#include "DBusDaemon.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <mutex>

namespace kestrune::test {

// Mutter as a headless Wayland compositor (one virtual monitor) on a private
// D-Bus daemon and runtime folder, with PipeWire beside it for the screen
// cast that absolute pointer motion needs. Its remote desktop interface is on
// busAddress(); clients reach it through environment(). A headless seat has
// no keyboard until some session adds one, and a window gets the focus only
// then: a session of the desktop's own stands for the user's keyboard and
// mouse, as on a real desktop.
class HeadlessMutter {
public:
    // Without PipeWire no screen cast starts (a desktop without it).
    explicit HeadlessMutter(QString monitor = QStringLiteral("1280x800"), bool withPipeWire = true);
    ~HeadlessMutter();
    bool ok() const { return ok_; }
    QString whyNot() const { return whyNot_; }
    QString busAddress() const { return bus_.address(); }
    // For a Wayland client: WAYLAND_DISPLAY, XDG_RUNTIME_DIR, the bus; no DISPLAY.
    QProcessEnvironment environment() const;
    // Where the compositor and the clients write their messages.
    QString logFolder() const { return runtime_.path(); }
    // Ends the compositor and starts a new one on the same bus and display.
    bool restart();
    void stop();
    // A tap on the desktop's own keyboard (Shift unless told).
    void tapSeatKey(uint keysym = 0xffe1);
    // A small there-and-back step of the desktop's own mouse.
    void nudgeSeatPointer();

private:
    bool start();
    bool plugSeatDevices();

    DBusDaemon bus_;
    QTemporaryDir runtime_;
    QString monitor_;
    QString display_ = QStringLiteral("kestrune-wayland-0");
    std::unique_ptr<QProcess> pipewire_;
    std::unique_ptr<QProcess> mutter_;
    QString seatConnection_;
    QString seatSession_;
    bool ok_ = false;
    QString whyNot_;
};

// A native Wayland window on the compositor that covers the screen and
// records what it receives (support/wayland_event_recorder.py): lines such as
// "down K ctrl+shift", "motion 100 200", "press 1 100 200", "scroll 0.00 1.00".
class WaylandEventRecorder {
public:
    struct Event {
        int64_t time; // the compositor's, in ms
        QString text;
    };
    explicit WaylandEventRecorder(HeadlessMutter& desktop);
    ~WaylandEventRecorder();
    // It holds the keyboard focus.
    bool ready() const { return ready_; }
    // It holds the keyboard focus now (a dialog may have taken it).
    bool focused() const { return focused_; }
    std::vector<Event> events();
    QStringList texts();
    void clear();
    bool waitForFocus(bool focused, int timeoutMs);
    // Turns the event loop until n events arrived or timeoutMs passed.
    bool waitForCount(size_t n, int timeoutMs);
    bool waitForText(const QString& text, int timeoutMs);

private:
    void read();
    std::unique_ptr<QProcess> process_;
    QByteArray partial_;
    std::vector<Event> events_;
    bool mapped_ = false;
    bool ready_ = false;
    bool focused_ = false;
};

#define KESTRUNE_REQUIRE_MUTTER(desktop)                                                     \
    do {                                                                                     \
        if (!(desktop).ok())                                                                 \
            GTEST_SKIP() << "headless Mutter could not be started: "                        \
                         << (desktop).whyNot().toStdString();                                \
    } while (0)

} // namespace kestrune::test
