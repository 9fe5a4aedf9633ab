#pragma once
#include "platform/KeyCapture.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>

namespace kestrune {

// Takes the keyboard of the whole computer while the shortcut and macro
// editor records a key combination: every key press goes to one callback
// and reaches no application, the host's own windows included. One
// recorder in the process; main thread only.
//
// It never holds the keyboard for long: it lets go and turns Idle when the
// editor is hidden or destroyed, the editor's window loses the focus or goes
// away, the X server ends the capture, or no key comes for idleTimeout().
class GlobalMacroRecorder : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, Armed };
    enum class StopReason {
        Stopped, // stop()
        EditorGone, // the editor given to start() was hidden or destroyed
        WindowDeactivated, // its window lost the focus
        WindowGone, // its window was closed, unmapped or destroyed
        GrabEnded, // the X server ended the capture
        TimedOut, // no key for idleTimeout()
    };
    Q_ENUM(State)
    Q_ENUM(StopReason)
    struct KeyEvent {
        enum class Type {
            KeyDown,
            FlagsChanged, // a modifier key (isModifierKeysym) went down
        };
        Type type = Type::KeyDown;
        KeyStroke key;
    };
    // Called on the main thread for every key press; it should return at
    // once. Its answer asks that the event be removed, but a keyboard grab
    // cannot pass an event on: every event is removed whatever it answers.
    using EventCallback = std::function<bool(const KeyEvent&)>;

    // Written to the console, and handed to the caller, when the keyboard
    // cannot be taken.
    static constexpr const char* startFailureLine = "Failed to create event tap for macro recording";
    static constexpr std::chrono::milliseconds defaultIdleTimeout {10000};

    static GlobalMacroRecorder& shared();
    // capture: null takes KeyCapture::shared() at each start.
    explicit GlobalMacroRecorder(KeyCapture* capture = nullptr, QObject* parent = nullptr);
    ~GlobalMacroRecorder() override;

    // Arms the recorder. While armed, a second start changes nothing (the
    // first callback stays) and returns true. editor: the editor's widget
    // (or a QWindow); hiding or destroying it, or its window losing the focus,
    // disarms. False when the keyboard could not be taken: the recorder
    // stays Idle, startFailureLine is on the console and in *failure.
    bool start(EventCallback onEvent, QObject* editor = nullptr, QString* failure = nullptr);
    // Disarms and lets go of the keyboard at once; does nothing when Idle.
    void stop();

    State state() const { return state_; }
    bool isArmed() const { return state_ == State::Armed; }
    void setIdleTimeout(std::chrono::milliseconds timeout);
    std::chrono::milliseconds idleTimeout() const { return idleTimeout_; }

signals:
    void stateChanged(kestrune::GlobalMacroRecorder::State state);
    // After every change from Armed to Idle, stop() included.
    void disarmed(kestrune::GlobalMacroRecorder::StopReason reason);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void keyPressed(const KeyStroke& key);
    void disarm(StopReason reason, bool releaseCapture);

    KeyCapture* fixedCapture_ = nullptr;
    KeyCapture* capture_ = nullptr; // the one armed
    State state_ = State::Idle;
    EventCallback onEvent_;
    QPointer<QObject> editor_;
    QPointer<QObject> window_;
    QList<QMetaObject::Connection> watches_;
    QTimer idleTimer_;
    std::chrono::milliseconds idleTimeout_ = defaultIdleTimeout;
};

} // namespace kestrune
