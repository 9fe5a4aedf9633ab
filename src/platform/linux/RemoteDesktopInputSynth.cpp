/*
 * Queues key, pointer and scroll events from the callers and runs them one by one on a worker
 * thread, where a subclass sends them to the desktop. The public methods check their input and
 * enqueue an operation; pump() takes the operations in order, and those that need a session open
 * it through ensureOpen(). The queue and the pointer position have their own mutexes, while the
 * session and the held keys and buttons are handled in operations on the worker thread. A subclass
 * starts the thread in its constructor and must stop it in its destructor, because the operations
 * call its overrides.
 */
#include "platform/linux/RemoteDesktopInputSynth.h"

#include "core/Log.h"
#include "platform/linux/MacKeysyms.h"

#include <QCoreApplication>
#include <QDBusPendingCallWatcher>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace kestrune {

namespace {

// evdev's BTN_LEFT, BTN_RIGHT, BTN_MIDDLE (linux/input-event-codes.h).
int evdevButton(MouseButton b)
{
    switch (b) {
    case MouseButton::Left: return 0x110;
    case MouseButton::Right: return 0x111;
    case MouseButton::Middle: return 0x112;
    }
    return 0x110;
}

constexpr double axisUnitsPerNotch = 10.0;
// The name tells a private connection from the shared session bus, which releaseBus() must leave
// open for its other users.
const QString ownConnectionPrefix = QStringLiteral("kestrune-input-");

} // namespace

RemoteDesktopInputSynth::RemoteDesktopInputSynth(QDBusConnection bus, QString name)
    : bus_(std::move(bus))
    , name_(std::move(name))
{
}

RemoteDesktopInputSynth::~RemoteDesktopInputSynth()
{
    // A connection of our own goes with us.
    const QDBusConnection bus = bus_;
    // A connection closes only once no object refers to it, so the member lets go first and the
    // local copy is the last one held here.
    bus_ = QDBusConnection(QString());
    releaseBus(bus);
}

QDBusConnection RemoteDesktopInputSynth::connectBus(const QString& address)
{
    if (address.isEmpty())
        return QDBusConnection::sessionBus();
    // connectToBus() returns the existing connection for a name already in use; the UUID gives
    // each caller its own.
    return QDBusConnection::connectToBus(address, ownConnectionPrefix + QUuid::createUuid().toString(QUuid::Id128));
}

void RemoteDesktopInputSynth::releaseBus(const QDBusConnection& bus)
{
    if (bus.name().startsWith(ownConnectionPrefix))
        QDBusConnection::disconnectFromBus(bus.name());
}

void RemoteDesktopInputSynth::startThread()
{
    thread_ = new QThread;
    thread_->setObjectName(QStringLiteral("com.kestrune.input.remote-desktop"));
    signals_ = new RemoteDesktopSignals;
    // Functors invoked with signals_ as their context run on the thread it lives in; this move is
    // what brings the operations to the worker.
    signals_->moveToThread(thread_);
    thread_->start();
}

void RemoteDesktopInputSynth::stopThread()
{
    if (!thread_)
        return;
    // A blocking call from the worker to itself would deadlock.
    if (thread_->isRunning() && QThread::currentThread() != thread_) {
        // Whatever is still queued goes out, then nothing stays held.
        QMetaObject::invokeMethod(signals_, [this] {
            pump();
            if (open_) {
                releaseAllOnThread();
                closeSession(true);
                open_ = false;
            }
        }, Qt::BlockingQueuedConnection);
        thread_->quit();
        thread_->wait();
    }
    delete signals_;
    signals_ = nullptr;
    delete thread_;
    thread_ = nullptr;
}

void RemoteDesktopInputSynth::openAhead()
{
    enqueue([this] { ensureOpen(); });
}

void RemoteDesktopInputSynth::enqueue(Op op)
{
    std::lock_guard lock(queueMutex_);
    ops_.push_back(std::move(op));
    // One scheduled pump drains the whole queue, so further operations need no call of their own.
    // Without a signals_ object the operation just stays queued.
    if (pumpScheduled_ || !signals_)
        return;
    pumpScheduled_ = true;
    QMetaObject::invokeMethod(signals_, [this] { pump(); }, Qt::QueuedConnection);
}

// Opening a portal session waits in a local event loop for the user's
// answer; a pump started in there returns at once and the outer one goes on,
// so the order of the calls holds.
void RemoteDesktopInputSynth::pump()
{
    if (pumping_)
        return;
    pumping_ = true;
    for (;;) {
        Op op;
        {
            std::lock_guard lock(queueMutex_);
            // The empty test and the reset of pumpScheduled_ share one lock. Otherwise an
            // operation added between them would see a pump as scheduled and be left lying.
            if (ops_.empty()) {
                pumpScheduled_ = false;
                break;
            }
            op = std::move(ops_.front());
            ops_.pop_front();
        }
        // Runs without the lock, so callers can go on queueing while a session waits for its
        // answer.
        op();
    }
    pumping_ = false;
}

// Blocks the caller until the queue is empty and no operation is running. On the worker itself it
// returns at once, as waiting there would deadlock.
void RemoteDesktopInputSynth::waitUntilSent()
{
    if (!signals_ || QThread::currentThread() == thread_)
        return;
    // A pump waiting for the portal's answer runs this in its local loop:
    // then it is not done yet.
    for (bool busy = true; busy;) {
        QMetaObject::invokeMethod(signals_, [this, &busy] {
            pump();
            std::lock_guard lock(queueMutex_);
            busy = pumping_ || !ops_.empty();
        }, Qt::BlockingQueuedConnection);
        if (busy)
            QThread::msleep(1);
    }
}

bool RemoteDesktopInputSynth::ensureOpen()
{
    if (open_)
        return true;
    // Set by refuseFurther(). After any other failure the next call tries again.
    if (refused_)
        return false;
    QString error;
    if (!openSession(&error)) {
        // Only the first of a run of failures is logged, so repeated presses do not fill the log;
        // a success resets this.
        if (!failureLogged_)
            logLine("❌ [InputSynth] The " + name_ + " session could not be opened: " + error);
        failureLogged_ = true;
        return false;
    }
    open_ = true;
    // Replies to calls of earlier sessions no longer match, see watchReply().
    ++generation_;
    if (failureLogged_)
        logLine("✅ [InputSynth] The " + name_ + " session is open again.");
    failureLogged_ = false;
    const QRectF area = pointerArea();
    std::lock_guard lock(pointerMutex_);
    if (!area.isEmpty()) {
        area_ = area;
        // Until a first move sets the position, the pointer is taken to be at the centre of the
        // area.
        if (!pointerPlaced_)
            pointer_ = area.center();
    }
    return true;
}

void RemoteDesktopInputSynth::forgetHeld()
{
    heldKeys_.clear();
    heldButtons_.clear();
}

void RemoteDesktopInputSynth::sessionEnded(const QString& why, bool endedByCompositor)
{
    if (!open_)
        return;
    // Cleared first, so further errors from the same session stop at the check above and it is
    // ended and logged once.
    open_ = false;
    forgetHeld();
    // A session whose call failed may still hold keys there: ending it drops them.
    closeSession(!endedByCompositor);
    logLine("⚠️ [InputSynth] The " + name_ + " session ended (" + why + "); the next press opens a new one.");
}

void RemoteDesktopInputSynth::refuseFurther(const QString& why)
{
    // refused_ stops ensureOpen() on the worker; available_ makes the post methods return false to
    // their callers.
    refused_ = true;
    available_ = false;
    logLine("❌ [InputSynth] " + why);
}

void RemoteDesktopInputSynth::watchReply(const QDBusPendingCall& call)
{
    auto* watcher = new QDBusPendingCallWatcher(call, signals_);
    // Remembers which session the call belongs to: an error from session 1 that arrives once
    // session 2 is open compares 1 with 2 and is ignored.
    const uint64_t generation = generation_;
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, signals_, [this, watcher, generation] {
        watcher->deleteLater();
        // A late error of a session already replaced says nothing of the new one.
        if (watcher->isError() && generation == generation_)
            sessionEnded(watcher->error().message(), false);
    });
}

// Counts the holders of a key and sends only the first down. Two strokes with Shift bring its
// count to 2; the first release leaves 1 and sends nothing, the second sends the up. Every down
// therefore needs its own up.
void RemoteDesktopInputSynth::pressKey(uint32_t keysym)
{
    if (heldKeys_[keysym]++ == 0)
        sendKeysym(keysym, true);
}

void RemoteDesktopInputSynth::releaseKey(uint32_t keysym)
{
    auto it = heldKeys_.find(keysym);
    if (it == heldKeys_.end())
        return; // not ours to release
    if (--it->second > 0)
        return; // a modifier another stroke still holds
    heldKeys_.erase(it);
    sendKeysym(keysym, false);
}

void RemoteDesktopInputSynth::releaseAllOnThread()
{
    if (!open_)
        return forgetHeld();
    // Keys first, then the modifiers in the reverse of their order down.
    auto isModifier = [](uint32_t keysym) {
        return std::any_of(std::begin(modifierKeys), std::end(modifierKeys),
            [keysym](const ModifierKey& m) { return m.keysym == keysym; });
    };
    // One up for each key, whatever its count.
    for (const auto& [keysym, count] : heldKeys_)
        if (!isModifier(keysym))
            sendKeysym(keysym, false);
    for (auto it = std::rbegin(modifierKeys); it != std::rend(modifierKeys); ++it)
        if (heldKeys_.count(it->keysym))
            sendKeysym(it->keysym, false);
    // The lookup in postButton() can leave an entry that is false, for a button that was never
    // down.
    for (const auto& [button, down] : heldButtons_)
        if (down)
            sendButton(button, false);
    forgetHeld();
}

// True means the event was queued, not that it arrived. An up should carry the same modifiers as
// its down, or their counts do not return to zero.
bool RemoteDesktopInputSynth::postKey(uint16_t macKeyCode, bool down, uint32_t modifiers)
{
    const uint32_t keysym = keysymForMacKeyCode(macKeyCode);
    if (!keysym || !available_)
        return false;
    enqueue([this, keysym, down, modifiers] {
        if (down) {
            // A key down in a session opened now: whatever the last one held is gone.
            if (!ensureOpen())
                return;
            // Modifiers go down before the key and come up after it in reverse order, so the key
            // is covered by them throughout.
            for (const auto& m : modifierKeys)
                if (modifiers & m.flag)
                    pressKey(m.keysym);
            pressKey(keysym);
        } else {
            if (!open_)
                return; // its session ended, and the key with it
            releaseKey(keysym);
            for (auto it = std::rbegin(modifierKeys); it != std::rend(modifierKeys); ++it)
                if (modifiers & it->flag)
                    releaseKey(it->keysym);
        }
    });
    return true;
}

bool RemoteDesktopInputSynth::releaseHeldModifiers()
{
    enqueue([this] {
        if (!open_)
            return;
        for (auto it = std::rbegin(modifierKeys); it != std::rend(modifierKeys); ++it) {
            auto held = heldKeys_.find(it->keysym);
            if (held != heldKeys_.end()) {
                // Drops the whole count, however many strokes hold the modifier. Their later ups
                // find no entry in releaseKey() and send nothing.
                heldKeys_.erase(held);
                sendKeysym(it->keysym, false);
            }
        }
    });
    return available_;
}

void RemoteDesktopInputSynth::releaseEverything()
{
    // Queued like the rest, so presses posted earlier are sent first and then released.
    enqueue([this] { releaseAllOnThread(); });
}

QPointF RemoteDesktopInputSynth::pointerPosition() const
{
    std::lock_guard lock(pointerMutex_);
    return pointer_;
}

bool RemoteDesktopInputSynth::movePointer(QPointF globalPos, bool)
{
    // A NaN would pass the clamp and stay in pointer_, spoiling every later step.
    if (!available_ || !std::isfinite(globalPos.x()) || !std::isfinite(globalPos.y()))
        return false;
    QPointF from, to;
    {
        std::lock_guard lock(pointerMutex_);
        to = globalPos;
        // right() and bottom() lie just outside the area: for one from 0 to 1920, x ends at 1919.
        if (!area_.isEmpty())
            to = QPointF(std::clamp(to.x(), area_.left(), area_.right() - 1),
                std::clamp(to.y(), area_.top(), area_.bottom() - 1));
        // The position advances at the call, not when the move is sent, so queued moves join up:
        // from 100 to 110 and then to 130 gives steps of 10 and 20.
        from = pointer_;
        pointer_ = to;
        pointerPlaced_ = true;
    }
    enqueue([this, from, to] {
        if (ensureOpen())
            sendMotion(from, to);
    });
    return true;
}

bool RemoteDesktopInputSynth::postButton(MouseButton button, bool down, QPointF globalPos, int)
{
    if (!available_)
        return false;
    // A button at the place the pointer already is does not move it, so a
    // pointer the user moved by hand is not pulled back.
    if (globalPos != pointerPosition())
        movePointer(globalPos, false);
    const int code = evdevButton(button);
    enqueue([this, code, down] {
        if (down) {
            if (!ensureOpen())
                return;
            heldButtons_[code] = true;
        } else {
            // An up without a recorded down is dropped, such as one whose session ended in
            // between.
            if (!open_ || !heldButtons_[code])
                return;
            heldButtons_.erase(code);
        }
        sendButton(code, down);
    });
    return true;
}

bool RemoteDesktopInputSynth::postScroll(int32_t dxPixels, int32_t dyPixels)
{
    if (!available_)
        return false;
    // Nothing to scroll counts as success and opens no session.
    if (dxPixels == 0 && dyPixels == 0)
        return true;
    // pixelsPerNotch pixels make 10 units and half as many make 5. The vertical sign is turned
    // round, so a positive dyPixels is sent as a negative dy.
    const double dx = dxPixels * axisUnitsPerNotch / pixelsPerNotch;
    const double dy = -dyPixels * axisUnitsPerNotch / pixelsPerNotch;
    enqueue([this, dx, dy] {
        if (ensureOpen())
            sendAxis(dx, dy);
    });
    return true;
}

} // namespace kestrune
