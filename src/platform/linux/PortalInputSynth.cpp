// Other Wayland desktops (KDE Plasma, wlroots ones that offer it): the
// desktop portal's remote desktop interface. A session takes three requests,
// each answered by a Response signal on its request object: CreateSession,
// SelectDevices (keyboard and pointer) and Start, where the desktop asks the
// user. A session ended by the desktop or the user is asked for again at the
// next press; a user who declines is not asked again until the next start.
// The portal moves the pointer by steps only (absolute motion needs a screen
// cast the user would have to pick).
#include "platform/linux/RemoteDesktopInputSynth.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QEventLoop>
#include <QTimer>

namespace kestrune {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString rdInterface = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");

constexpr int callTimeoutMs = 5000;
constexpr int setupAnswerMs = 10000;
// The user reads the consent dialog.
constexpr int consentAnswerMs = 300000;
constexpr uint deviceKeyboard = 1;
constexpr uint devicePointer = 2;
// Response codes.
constexpr uint responseCancelled = 1;

class PortalInputSynth final : public RemoteDesktopInputSynth {
public:
    explicit PortalInputSynth(QDBusConnection bus)
        : RemoteDesktopInputSynth(std::move(bus), QStringLiteral("desktop portal remote desktop"))
    {
        startThread();
        signals_->onClosed = [this] { sessionEnded(QStringLiteral("closed by the desktop"), true); };
    }
    ~PortalInputSynth() override { stopThread(); }

protected:
    bool openSession(QString* error) override
    {
        uint code = 0;
        QVariantMap results;
        const QString token = QStringLiteral("kestrune_s") + QString::number(++tokens_);
        if (!request(QStringLiteral("CreateSession"), {}, {{QStringLiteral("session_handle_token"), token}},
                setupAnswerMs, &code, &results, error))
            return false;
        const QString session = results.value(QStringLiteral("session_handle")).toString();
        if (code != 0 || session.isEmpty())
            return fail(error, code, QStringLiteral("the portal made no session"));
        bus_.connect(portalService, session, sessionInterface, QStringLiteral("Closed"), signals_, SLOT(closed()));
        const QVariant path = QVariant::fromValue(QDBusObjectPath(session));
        auto abandon = [&] {
            bus_.disconnect(portalService, session, sessionInterface, QStringLiteral("Closed"), signals_,
                SLOT(closed()));
            bus_.asyncCall(QDBusMessage::createMethodCall(portalService, session, sessionInterface,
                QStringLiteral("Close")));
            return false;
        };
        if (!request(QStringLiteral("SelectDevices"), {path},
                {{QStringLiteral("types"), deviceKeyboard | devicePointer}}, setupAnswerMs, &code, &results, error))
            return abandon();
        if (code != 0)
            return fail(error, code, QStringLiteral("the portal offers no keyboard and pointer")), abandon();
        if (!request(QStringLiteral("Start"), {path, QString()}, {}, consentAnswerMs, &code, &results, error))
            return abandon();
        if (code == responseCancelled) {
            refuseFurther(QStringLiteral("The user declined remote control of this desktop; keys, pointer and "
                                         "scrolling stay off until KESTRUNE starts again."));
            return fail(error, code, QStringLiteral("the user declined")), abandon();
        }
        const uint devices = results.value(QStringLiteral("devices")).toUInt();
        if (code != 0 || !(devices & deviceKeyboard))
            return fail(error, code, QStringLiteral("the portal gave no keyboard")), abandon();
        session_ = session;
        return true;
    }

    void closeSession(bool tellCompositor) override
    {
        if (session_.isEmpty())
            return;
        bus_.disconnect(portalService, session_, sessionInterface, QStringLiteral("Closed"), signals_, SLOT(closed()));
        if (tellCompositor)
            bus_.asyncCall(QDBusMessage::createMethodCall(portalService, session_, sessionInterface,
                QStringLiteral("Close")));
        session_.clear();
    }

    void sendKeysym(uint32_t keysym, bool down) override
    {
        send(QStringLiteral("NotifyKeyboardKeysym"), {}, {int(keysym), uint(down ? 1 : 0)});
    }

    void sendMotion(QPointF from, QPointF to) override
    {
        send(QStringLiteral("NotifyPointerMotion"), {}, {to.x() - from.x(), to.y() - from.y()});
    }

    void sendButton(int evdevButton, bool down) override
    {
        send(QStringLiteral("NotifyPointerButton"), {}, {evdevButton, uint(down ? 1 : 0)});
    }

    void sendAxis(double dx, double dy) override
    {
        send(QStringLiteral("NotifyPointerAxis"), {{QStringLiteral("finish"), true}}, {dx, dy});
    }

private:
    static bool fail(QString* error, uint code, const QString& why)
    {
        if (error)
            *error = why + " (response " + QString::number(code) + ")";
        return false;
    }

    // One portal request: subscribes to its Response before asking, as the
    // portal documents, and waits for the answer on this thread only.
    bool request(const QString& method, QVariantList args, QVariantMap options, int answerMs, uint* code,
        QVariantMap* results, QString* error)
    {
        const QString token = QStringLiteral("kestrune_r") + QString::number(++tokens_);
        options.insert(QStringLiteral("handle_token"), token);
        QString sender = bus_.baseService().mid(1);
        sender.replace(u'.', u'_');
        QString path = portalPath + "/request/" + sender + "/" + token;

        QEventLoop loop;
        bool answered = false;
        signals_->onResponse = [&](uint c, const QVariantMap& r) {
            answered = true;
            *code = c;
            *results = r;
            loop.quit();
        };
        auto subscribe = [&](const QString& p, bool on) {
            if (on)
                bus_.connect(portalService, p, requestInterface, QStringLiteral("Response"), signals_,
                    SLOT(response(uint, QVariantMap)));
            else
                bus_.disconnect(portalService, p, requestInterface, QStringLiteral("Response"), signals_,
                    SLOT(response(uint, QVariantMap)));
        };
        subscribe(path, true);
        QDBusMessage m = QDBusMessage::createMethodCall(portalService, portalPath, rdInterface, method);
        args.append(options);
        m.setArguments(args);
        const QDBusMessage reply = bus_.call(m, QDBus::Block, callTimeoutMs);
        bool ok = reply.type() != QDBusMessage::ErrorMessage && !reply.arguments().isEmpty();
        if (!ok) {
            if (error)
                *error = reply.errorMessage().isEmpty() ? QStringLiteral("no answer") : reply.errorMessage();
        } else {
            // Portals before 0.9 chose the request path themselves.
            const QString given = reply.arguments().first().value<QDBusObjectPath>().path();
            if (!given.isEmpty() && given != path) {
                subscribe(path, false);
                path = given;
                subscribe(path, true);
            }
            if (!answered) {
                QTimer::singleShot(answerMs, &loop, &QEventLoop::quit);
                loop.exec();
            }
            if (!answered) {
                ok = false;
                if (error)
                    *error = method + " got no answer";
                bus_.asyncCall(QDBusMessage::createMethodCall(portalService, path, requestInterface,
                    QStringLiteral("Close")));
            }
        }
        subscribe(path, false);
        signals_->onResponse = {};
        return ok;
    }

    void send(const QString& method, QVariantMap options, const QVariantList& values)
    {
        if (session_.isEmpty())
            return;
        QDBusMessage m = QDBusMessage::createMethodCall(portalService, portalPath, rdInterface, method);
        QVariantList args {QVariant::fromValue(QDBusObjectPath(session_)), options};
        args.append(values);
        m.setArguments(args);
        // The portal may handle a client's calls on several threads at once:
        // unless each event waits for its reply, keys overtake each other
        // (a modifier comes up before its key goes down).
        QDBusPendingCall call = bus_.asyncCall(m, callTimeoutMs);
        call.waitForFinished();
        watchReply(call);
    }

    QString session_;
    uint64_t tokens_ = 0;
};

} // namespace

std::unique_ptr<InputSynth> makePortalInputSynth(const QString& busAddress)
{
    QDBusConnection bus = RemoteDesktopInputSynth::connectBus(busAddress);
    if (!bus.isConnected()) {
        RemoteDesktopInputSynth::releaseBus(bus);
        return nullptr;
    }
    // Only a portal that has the interface answers its version.
    QDBusMessage get = QDBusMessage::createMethodCall(portalService, portalPath,
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get.setArguments({rdInterface, QStringLiteral("version")});
    const QDBusMessage reply = bus.call(get, QDBus::Block, callTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage || reply.arguments().isEmpty()) {
        RemoteDesktopInputSynth::releaseBus(bus);
        return nullptr;
    }
    return std::make_unique<PortalInputSynth>(bus);
}

} // namespace kestrune
