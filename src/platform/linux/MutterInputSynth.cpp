// GNOME on Wayland: Mutter's remote desktop interface. A remote desktop
// session takes keysyms, buttons, relative motion and wheel motion; absolute
// motion needs a screen-cast stream linked to the session, here one of the
// primary monitor, whose place on the desktop turns global positions into the
// stream's own. Without PipeWire no stream starts: the session then moves
// the pointer by steps.
#include "platform/linux/RemoteDesktopInputSynth.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

#include <algorithm>

namespace kestrune {

namespace {

const QString rdService = QStringLiteral("org.gnome.Mutter.RemoteDesktop");
const QString rdPath = QStringLiteral("/org/gnome/Mutter/RemoteDesktop");
const QString rdSessionInterface = QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session");
const QString scService = QStringLiteral("org.gnome.Mutter.ScreenCast");
const QString scPath = QStringLiteral("/org/gnome/Mutter/ScreenCast");
const QString scSessionInterface = QStringLiteral("org.gnome.Mutter.ScreenCast.Session");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

constexpr int callTimeoutMs = 5000;
// NotifyPointerAxis flags: the motion is whole (no kinetic tail follows), from a continuous source.
constexpr uint axisFinish = 1u << 0;
constexpr uint axisSourceContinuous = 1u << 3;

// Expects a D-Bus structure of two integers, which Qt leaves packed in a QDBusArgument; the fields
// have to be read in the order they were sent.
QPoint pointOf(const QVariant& v)
{
    const auto arg = v.value<QDBusArgument>();
    int x = 0, y = 0;
    arg.beginStructure();
    arg >> x >> y;
    arg.endStructure();
    return {x, y};
}

// The three session fields belong together: open() sets them only after Start succeeded, and
// closeSession() clears them. An empty session_ means no session, and an empty stream_ means the
// pointer can move by steps only.
class MutterInputSynth final : public RemoteDesktopInputSynth {
public:
    explicit MutterInputSynth(QDBusConnection bus)
        : RemoteDesktopInputSynth(std::move(bus), QStringLiteral("Mutter remote desktop"))
    {
        // Comes first, since the lines below use signals_ and the blocking call needs a running
        // event loop in its thread to return.
        startThread();
        signals_->onClosed = [this] { sessionEnded(QStringLiteral("closed by the compositor"), true); };
        // A compositor that quits or restarts sends no Closed.
        QMetaObject::invokeMethod(signals_, [this] {
            // Built in the thread of signals_, because a child object has to live in its parent's
            // thread. The call blocks, so the watch stands before openAhead() runs.
            auto* watcher = new QDBusServiceWatcher(rdService, bus_, QDBusServiceWatcher::WatchForUnregistration,
                signals_);
            QObject::connect(watcher, &QDBusServiceWatcher::serviceUnregistered, signals_,
                [this] { sessionEnded(QStringLiteral("the compositor left the bus"), true); });
        }, Qt::BlockingQueuedConnection);
        openAhead();
    }
    // Stopped here and not left to the base destructor, where the session fields and the overrides
    // of this class would already be gone.
    ~MutterInputSynth() override { stopThread(); }

protected:
    bool openSession(QString* error) override
    {
        // The first try may leave its message in error even when the second succeeds, so only the
        // return value tells the outcome.
        if (open(true, error))
            return true;
        // No screen cast (no PipeWire): keys, buttons, steps and the wheel still work.
        return open(false, error);
    }

    void closeSession(bool tellCompositor) override
    {
        // Makes closing twice, or closing without a session, harmless.
        if (session_.isEmpty())
            return;
        // Unsubscribed before Stop, so that a Closed caused by our own Stop isn't taken for the
        // compositor ending the session.
        bus_.disconnect(rdService, session_, rdSessionInterface, QStringLiteral("Closed"), signals_, SLOT(closed()));
        if (tellCompositor)
            bus_.asyncCall(QDBusMessage::createMethodCall(rdService, session_, rdSessionInterface,
                QStringLiteral("Stop")));
        session_.clear();
        stream_.clear();
        streamArea_ = {};
    }

    void sendKeysym(uint32_t keysym, bool down) override
    {
        // The C++ type inside each QVariant picks the D-Bus type, so the casts and argument types
        // here and below are part of the protocol.
        send(QStringLiteral("NotifyKeyboardKeysym"), {uint(keysym), down});
    }

    void sendMotion(QPointF from, QPointF to) override
    {
        if (!stream_.isEmpty()) {
            // With the monitor at (1920, 0), the global point (2000, 300) becomes (80, 300) in the
            // stream.
            const QPointF local = to - streamArea_.topLeft();
            send(QStringLiteral("NotifyPointerMotionAbsolute"), {stream_, local.x(), local.y()});
        } else {
            // Only the difference is sent: from (100, 100) to (110, 95) gives 10 and -5.
            send(QStringLiteral("NotifyPointerMotionRelative"), {to.x() - from.x(), to.y() - from.y()});
        }
    }

    void sendButton(int evdevButton, bool down) override
    {
        send(QStringLiteral("NotifyPointerButton"), {evdevButton, down});
    }

    void sendAxis(double dx, double dy) override
    {
        send(QStringLiteral("NotifyPointerAxis"), {dx, dy, axisFinish | axisSourceContinuous});
    }

    QRectF pointerArea() const override { return streamArea_; }

private:
    // Waits for the answer for up to five seconds, so it serves session setup only; input events
    // go through send().
    QDBusMessage call(const QString& service, const QString& path, const QString& interface, const QString& method,
        const QVariantList& args = {})
    {
        QDBusMessage m = QDBusMessage::createMethodCall(service, path, interface, method);
        m.setArguments(args);
        return bus_.call(m, QDBus::Block, callTimeoutMs);
    }

    // An answer without arguments counts as a failure too, so callers may take the first argument
    // unchecked afterwards. It suits only methods that return a value.
    static bool failed(const QDBusMessage& reply, QString* error)
    {
        if (reply.type() != QDBusMessage::ErrorMessage && !reply.arguments().isEmpty())
            return false;
        if (error)
            *error = reply.errorMessage().isEmpty() ? QStringLiteral("no answer") : reply.errorMessage();
        return true;
    }

    // Works on local variables until the end, so a failed try leaves the fields as they were. The
    // recording has to be set up before Start.
    bool open(bool withStream, QString* error)
    {
        const QDBusMessage created = call(rdService, rdPath, QStringLiteral("org.gnome.Mutter.RemoteDesktop"),
            QStringLiteral("CreateSession"));
        if (failed(created, error))
            return false;
        const QString session = created.arguments().first().value<QDBusObjectPath>().path();
        QString stream;
        QRectF area;
        if (withStream) {
            // The session's own id is what links the screen cast to it; any failure from here on
            // leaves stream empty.
            const QDBusMessage id = call(rdService, session, propertiesInterface, QStringLiteral("Get"),
                {rdSessionInterface, QStringLiteral("SessionId")});
            QString scSession;
            if (!failed(id, error)) {
                QVariantMap props {{QStringLiteral("remote-desktop-session-id"),
                    id.arguments().first().value<QDBusVariant>().variant().toString()}};
                const QDBusMessage sc = call(scService, scPath, QStringLiteral("org.gnome.Mutter.ScreenCast"),
                    QStringLiteral("CreateSession"), {props});
                if (!failed(sc, error))
                    scSession = sc.arguments().first().value<QDBusObjectPath>().path();
            }
            if (!scSession.isEmpty()) {
                // The empty connector is the primary monitor.
                const QDBusMessage rec = call(scService, scSession, scSessionInterface, QStringLiteral("RecordMonitor"),
                    {QString(), QVariantMap()});
                if (!failed(rec, error))
                    stream = rec.arguments().first().value<QDBusObjectPath>().path();
            }
            if (stream.isEmpty()) {
                // The remote desktop session already exists at this point and would linger while
                // openSession() makes another one without a stream.
                call(rdService, session, rdSessionInterface, QStringLiteral("Stop"));
                return false;
            }
        }
        // Subscribed before Start, so that a Closed sent right after it isn't missed.
        bus_.connect(rdService, session, rdSessionInterface, QStringLiteral("Closed"), signals_, SLOT(closed()));
        const QDBusMessage started = call(rdService, session, rdSessionInterface, QStringLiteral("Start"));
        // Checked by type and not with failed(), because an answer without arguments is fine here.
        if (started.type() == QDBusMessage::ErrorMessage) {
            if (error)
                *error = started.errorMessage();
            // The path never reaches session_, so closeSession() couldn't undo this subscription
            // later.
            bus_.disconnect(rdService, session, rdSessionInterface, QStringLiteral("Closed"), signals_, SLOT(closed()));
            call(rdService, session, rdSessionInterface, QStringLiteral("Stop"));
            return false;
        }
        if (!stream.isEmpty()) {
            const QDBusMessage params = call(scService, stream, propertiesInterface, QStringLiteral("Get"),
                {QStringLiteral("org.gnome.Mutter.ScreenCast.Stream"), QStringLiteral("Parameters")});
            if (params.type() != QDBusMessage::ErrorMessage && !params.arguments().isEmpty()) {
                const QVariantMap p
                    = qdbus_cast<QVariantMap>(params.arguments().first().value<QDBusVariant>().variant());
                // A stream without a position counts as starting at (0, 0).
                const QPoint pos = p.contains(QStringLiteral("position")) ? pointOf(p.value(QStringLiteral("position")))
                                                                           : QPoint();
                const QPoint size = pointOf(p.value(QStringLiteral("size")));
                // Position (1920, 0) and size 2560 by 1440 cover x from 1920 to 4480. If the
                // parameters can't be read, the area stays null and sendMotion() subtracts
                // nothing.
                area = QRectF(pos.x(), pos.y(), size.x(), size.y());
            }
        }
        session_ = session;
        stream_ = stream;
        streamArea_ = area;
        return true;
    }

    void send(const QString& method, const QVariantList& args)
    {
        // Input that arrives without a session is dropped, not queued.
        if (session_.isEmpty())
            return;
        QDBusMessage m = QDBusMessage::createMethodCall(rdService, session_, rdSessionInterface, method);
        m.setArguments(args);
        // Doesn't wait, so a slow compositor can't hold up each key or motion; the pending answer
        // goes to watchReply().
        watchReply(bus_.asyncCall(m, callTimeoutMs));
    }

    QString session_;
    QString stream_;
    QRectF streamArea_;
};

} // namespace

std::unique_ptr<InputSynth> makeMutterInputSynth(const QString& busAddress)
{
    QDBusConnection bus = RemoteDesktopInputSynth::connectBus(busAddress);
    // The order matters, since interface() can be null without a connection. Only the name's
    // presence is checked, no session is opened.
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(rdService).value()) {
        // No synth takes over the connection on this path, so it is released here; the null sends
        // the chooser on to the portal.
        RemoteDesktopInputSynth::releaseBus(bus);
        return nullptr;
    }
    return std::make_unique<MutterInputSynth>(bus);
}

} // namespace kestrune
