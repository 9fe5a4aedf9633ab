/*
 * Passes captured key strokes to one callback while an editor is open. start() arms the recorder
 * and sets up what can end it: the idle timer, the editor hiding or being destroyed, its window
 * going, or the capture ending. These and stop() all lead to disarm(), which clears the state and
 * reports the reason.
 */
#include "panel/GlobalMacroRecorder.h"

#include "panel/KeyComboString.h"

#include "core/Log.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace kestrune {

namespace {

// Gives null for other objects, and also for a widget whose top-level window has no native window
// yet; start() then passes the id 0.
QWindow* windowOf(QObject* editor)
{
    if (auto* w = qobject_cast<QWindow*>(editor))
        return w;
    if (auto* widget = qobject_cast<QWidget*>(editor))
        return widget->window()->windowHandle();
    return nullptr;
}

} // namespace

GlobalMacroRecorder& GlobalMacroRecorder::shared()
{
    // Never deleted, so its destructor does not run at exit.
    static auto* recorder = new GlobalMacroRecorder;
    return *recorder;
}

GlobalMacroRecorder::GlobalMacroRecorder(KeyCapture* capture, QObject* parent)
    : QObject(parent)
    , fixedCapture_(capture)
{
    idleTimer_.setSingleShot(true);
    connect(&idleTimer_, &QTimer::timeout, this, [this] { disarm(StopReason::TimedOut, true); });
}

GlobalMacroRecorder::~GlobalMacroRecorder()
{
    if (isArmed() && capture_)
        capture_->stop();
}

void GlobalMacroRecorder::setIdleTimeout(std::chrono::milliseconds timeout)
{
    idleTimeout_ = timeout;
    // A recording in progress gets the full new time from now on.
    if (idleTimer_.isActive())
        idleTimer_.start(idleTimeout_);
}

bool GlobalMacroRecorder::start(EventCallback onEvent, QObject* editor, QString* failure)
{
    // The first recording goes on with its own callback and editor; the new arguments are ignored.
    if (isArmed())
        return true;
    KeyCapture* capture = fixedCapture_ ? fixedCapture_ : &KeyCapture::shared();
    QWindow* window = windowOf(editor);
    // A window id means something to the capture only on the X platform.
    const uint64_t windowId
        = window && QGuiApplication::platformName() == u"xcb" ? uint64_t(window->winId()) : 0;
    QString why;
    const bool started = capture->start(windowId,
        {[this](const KeyStroke& key) { keyPressed(key); },
            [this](KeyCaptureEnd end) {
                // The capture has ended by itself here, so disarm() is told not to stop it.
                disarm(end == KeyCaptureEnd::ServerEnded ? StopReason::GrabEnded
                        : end == KeyCaptureEnd::WindowDeactivated ? StopReason::WindowDeactivated
                                                                   : StopReason::WindowGone,
                    false);
            }},
        &why);
    if (!started) {
        logLine(QString::fromLatin1(startFailureLine));
        if (!why.isEmpty())
            logLine(QStringLiteral("⚠️ [GlobalMacroRecorder] ") + why);
        if (failure)
            *failure = QString::fromLatin1(startFailureLine);
        return false;
    }
    // Nothing is stored before the capture has started, so a failed start leaves the recorder
    // idle.
    capture_ = capture;
    onEvent_ = std::move(onEvent);
    state_ = State::Armed;
    editor_ = editor;
    window_ = window;
    if (editor) {
        editor->installEventFilter(this);
        watches_ << connect(editor, &QObject::destroyed, this, [this] { disarm(StopReason::EditorGone, true); });
    }
    // When the editor is itself the window, the connection above already covers it.
    if (window && window != editor)
        watches_ << connect(window, &QObject::destroyed, this, [this] { disarm(StopReason::WindowGone, true); });
    idleTimer_.start(idleTimeout_);
    emit stateChanged(state_);
    return true;
}

void GlobalMacroRecorder::stop() { disarm(StopReason::Stopped, true); }

void GlobalMacroRecorder::keyPressed(const KeyStroke& key)
{
    if (!isArmed())
        return;
    idleTimer_.start(idleTimeout_);
    const KeyEvent event {isModifierKeysym(key.keysym) ? KeyEvent::Type::FlagsChanged : KeyEvent::Type::KeyDown, key};
    // The callback may stop the recorder, which drops it.
    const EventCallback callback = onEvent_;
    if (callback)
        callback(event);
}

// The state turns idle first, so a nested call, such as one caused by stopping the capture,
// returns at once and a recording reports one reason. The signals come last, when all fields are
// cleared and a slot can call start() again.
void GlobalMacroRecorder::disarm(StopReason reason, bool releaseCapture)
{
    if (!isArmed())
        return;
    state_ = State::Idle;
    idleTimer_.stop();
    for (const auto& c : std::as_const(watches_))
        disconnect(c);
    watches_.clear();
    if (editor_)
        editor_->removeEventFilter(this);
    editor_.clear();
    window_.clear();
    onEvent_ = {};
    KeyCapture* capture = capture_;
    capture_ = nullptr;
    if (releaseCapture && capture)
        capture->stop();
    emit stateChanged(state_);
    emit disarmed(reason);
}

bool GlobalMacroRecorder::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == editor_ && event->type() == QEvent::Hide)
        disarm(StopReason::EditorGone, true);
    return QObject::eventFilter(watched, event);
}

} // namespace kestrune
