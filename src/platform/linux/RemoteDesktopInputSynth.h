#pragma once
#include "platform/InputSynth.h"

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QVariantMap>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

class QThread;

namespace kestrune {

// Receives the compositor's D-Bus signals on the synth's own thread.
class RemoteDesktopSignals : public QObject {
    Q_OBJECT
public:
    std::function<void()> onClosed;
    std::function<void(uint, const QVariantMap&)> onResponse;
public slots:
    void closed()
    {
        if (onClosed)
            onClosed();
    }
    void response(uint code, const QVariantMap& results)
    {
        if (onResponse)
            onResponse(code, results);
    }
};

// Keys, pointer and wheel through a compositor's remote desktop session on
// the session bus. Callers never wait for the bus: each call is queued, in
// order, to a thread of the synth's own, which opens the session when it is
// needed (again after the compositor ended it) and sends the events without
// waiting for their replies. Keys and buttons held are counted there, as in
// the XTest backend, and come up when the synth goes away.
class RemoteDesktopInputSynth : public InputSynth {
public:
    ~RemoteDesktopInputSynth() override;

    bool available() const override { return available_; }
    bool postKey(uint16_t macKeyCode, bool down, uint32_t modifiers) override;
    bool releaseHeldModifiers() override;
    void releaseEverything() override;
    // Wayland tells no client where the pointer is: this is where the synth
    // last put it.
    QPointF pointerPosition() const override;
    bool movePointer(QPointF globalPos, bool buttonHeld) override;
    bool postButton(MouseButton button, bool down, QPointF globalPos, int clickState) override;
    bool postScroll(int32_t dxPixels, int32_t dyPixels) override;
    QString backendName() const override { return name_; }

    // Runs everything queued so far (tests, benchmarks).
    void waitUntilSent();

    // The session bus for an empty address, else a connection of our own to
    // the bus there; releaseBus() lets go of one that went unused.
    static QDBusConnection connectBus(const QString& address);
    static void releaseBus(const QDBusConnection& bus);

protected:
    RemoteDesktopInputSynth(QDBusConnection bus, QString name);
    // Subclasses start it at the end of their constructor and stop it at the
    // start of their destructor, while their session calls still exist.
    void startThread();
    void stopThread();
    // Opens the session now, so that the first press does not wait for it.
    void openAhead();

    // All below run on the synth's thread. open() may wait for the bus and
    // for the user; false leaves no session and puts the reason in *error.
    virtual bool openSession(QString* error) = 0;
    // Forgets the session; tells the compositor to end it unless it ended it itself.
    virtual void closeSession(bool tellCompositor) = 0;
    virtual void sendKeysym(uint32_t keysym, bool down) = 0;
    // An absolute move where the session can make one, else the step from
    // the last place.
    virtual void sendMotion(QPointF from, QPointF to) = 0;
    virtual void sendButton(int evdevButton, bool down) = 0;
    // Smooth wheel motion in the compositor's units: 10 a notch, positive
    // down and right.
    virtual void sendAxis(double dx, double dy) = 0;
    // The screen area the session moves the pointer in, when it knows one.
    virtual QRectF pointerArea() const { return {}; }

    // The session is over: the compositor or the user ended it (its Closed
    // signal, the compositor left the bus), or one of its calls failed.
    void sessionEnded(const QString& why, bool endedByCompositor);
    // A failed reply means the session is gone: the compositor drops the
    // session's keys and buttons with it, and the next press opens a new one.
    void watchReply(const QDBusPendingCall& call);
    // Refuses every later press (the user declined the session).
    void refuseFurther(const QString& why);

    QDBusConnection bus_;
    RemoteDesktopSignals* signals_ = nullptr; // lives on the thread

private:
    using Op = std::function<void()>;
    void enqueue(Op op);
    void pump();
    bool ensureOpen();
    void pressKey(uint32_t keysym);
    void releaseKey(uint32_t keysym);
    void releaseAllOnThread();
    void forgetHeld();

    QString name_;
    QThread* thread_ = nullptr;
    std::atomic<bool> available_ {true};

    std::mutex queueMutex_;
    std::deque<Op> ops_;
    bool pumpScheduled_ = false;

    mutable std::mutex pointerMutex_;
    QPointF pointer_;
    QRectF area_;
    bool pointerPlaced_ = false;

    // The thread's own.
    bool pumping_ = false;
    bool open_ = false;
    bool refused_ = false;
    bool failureLogged_ = false;
    uint64_t generation_ = 0;
    std::map<uint32_t, int> heldKeys_;
    std::map<int, bool> heldButtons_;
};

} // namespace kestrune
