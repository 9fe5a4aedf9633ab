// The desktop portal backend against a stand-in portal on a private bus that
// speaks the portal's documented requests and responses: every request
// answers with its Request object's Response signal, the session can be
// closed from the desktop's side, and the user can decline at Start.
#include "actions/control/PadModeControlProcessor.h"
#include "platform/InputSynth.h"
#include "platform/linux/RemoteDesktopInputSynth.h"
#include "support/DBusDaemon.h"
#include "support/LogCapture.h"
#include "support/StringListPrinter.h"
#include "support/Wait.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <gtest/gtest.h>

#include <mutex>

using namespace kestrune;
using namespace kestrune::test;

namespace {

const QString portalPath = "/org/freedesktop/portal/desktop";

// Answers on a thread of its own, so that a caller blocked on the bus in the
// main thread still gets its reply.
class StandInPortal final : public QDBusVirtualObject {
public:
    explicit StandInPortal(const QString& address)
        : name_("stand-in-portal-" + QUuid::createUuid().toString(QUuid::Id128))
    {
        QDBusConnection c = QDBusConnection::connectToBus(address, name_);
        c.registerVirtualObject(portalPath, this, QDBusConnection::SubPath);
        thread_.start();
        moveToThread(&thread_);
        ok_ = c.registerService("org.freedesktop.portal.Desktop");
    }
    ~StandInPortal() override
    {
        QDBusConnection::disconnectFromBus(name_);
        thread_.quit();
        thread_.wait();
    }
    bool ok() const { return ok_; }

    // 0 grants the session, 1 is the user's "Cancel"; waitForTheUser leaves
    // the dialog open until grantPendingStart().
    static constexpr uint waitForTheUser = 99;
    void answerStartWith(uint code)
    {
        std::lock_guard lock(m_);
        startAnswer_ = code;
    }
    void grantPendingStart()
    {
        QString request;
        {
            std::lock_guard lock(m_);
            request = std::exchange(pendingStart_, QString());
        }
        QDBusMessage response = QDBusMessage::createSignal(request, "org.freedesktop.portal.Request", "Response");
        response.setArguments({uint(0), QVariantMap {{"devices", uint(3)}}});
        QDBusConnection(name_).send(response);
    }
    QStringList calls()
    {
        std::lock_guard lock(m_);
        return calls_;
    }
    void clear()
    {
        std::lock_guard lock(m_);
        calls_.clear();
    }
    // The desktop ends the session (the user stopped sharing).
    void closeSession()
    {
        QString session;
        {
            std::lock_guard lock(m_);
            session = session_;
        }
        QDBusMessage closed = QDBusMessage::createSignal(session, "org.freedesktop.portal.Session", "Closed");
        closed.setArguments({QVariantMap()});
        QDBusConnection(name_).send(closed);
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& m, const QDBusConnection& c) override
    {
        auto record = [&](const QString& text) {
            std::lock_guard lock(m_);
            calls_ << text;
        };
        const QVariantList a = m.arguments();
        const QString member = m.member();
        if (m.interface() == "org.freedesktop.DBus.Properties" && member == "Get") {
            if (a.value(0).toString() == "org.freedesktop.portal.RemoteDesktop" && a.value(1).toString() == "version")
                c.send(m.createReply(QVariant::fromValue(QDBusVariant(uint(2)))));
            else
                c.send(m.createErrorReply(QDBusError::UnknownProperty, "no such property"));
            return true;
        }
        if (m.interface() == "org.freedesktop.portal.Session" && member == "Close") {
            record("Close");
            c.send(m.createReply());
            return true;
        }
        if (m.interface() != "org.freedesktop.portal.RemoteDesktop")
            return false;
        if (member.startsWith("Notify")) {
            QStringList values;
            for (int i = 2; i < a.size(); ++i)
                values << a[i].toString();
            const QVariantMap options = qdbus_cast<QVariantMap>(a.value(1));
            QString text = member + " " + values.join(' ');
            if (options.value("finish").toBool())
                text += " finish";
            if (qdbus_cast<QDBusObjectPath>(a.value(0)).path() != currentSession())
                text += " (another session)";
            record(text);
            c.send(m.createReply());
            return true;
        }
        // A request: its handle, then its Response.
        const QVariantMap options = qdbus_cast<QVariantMap>(a.value(a.size() - 1));
        QString sender = m.service().mid(1);
        sender.replace('.', '_');
        const QString request = portalPath + "/request/" + sender + "/" + options.value("handle_token").toString();
        c.send(m.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        uint code = 0;
        QVariantMap results;
        if (member == "CreateSession") {
            const QString session
                = portalPath + "/session/" + sender + "/" + options.value("session_handle_token").toString();
            {
                std::lock_guard lock(m_);
                session_ = session;
            }
            results.insert("session_handle", session);
            record("CreateSession");
        } else if (member == "SelectDevices") {
            record("SelectDevices types=" + QString::number(options.value("types").toUInt()));
        } else if (member == "Start") {
            std::lock_guard lock(m_);
            code = startAnswer_;
            calls_ << "Start";
            if (code == waitForTheUser) {
                pendingStart_ = request;
                return true;
            }
            if (code == 0)
                results.insert("devices", uint(3));
        } else {
            return false;
        }
        QDBusMessage response = QDBusMessage::createSignal(request, "org.freedesktop.portal.Request", "Response");
        response.setArguments({code, results});
        c.send(response);
        return true;
    }

private:
    QString currentSession()
    {
        std::lock_guard lock(m_);
        return session_;
    }

    QString name_;
    QThread thread_;
    bool ok_ = false;
    std::mutex m_;
    QStringList calls_;
    QString session_;
    QString pendingStart_;
    uint startAnswer_ = 0;
};

class PortalInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        KESTRUNE_REQUIRE_DBUS(bus);
        portal = std::make_unique<StandInPortal>(bus.address());
        ASSERT_TRUE(portal->ok());
    }
    void TearDown() override
    {
        PadModeControlProcessor::shared().cancelAllTasks();
        spin(30);
        InputSynth::setShared(nullptr);
    }
    RemoteDesktopInputSynth& use(std::unique_ptr<InputSynth> synth)
    {
        auto* rd = dynamic_cast<RemoteDesktopInputSynth*>(synth.get());
        InputSynth::setShared(std::move(synth));
        return *rd;
    }
    bool waitForCalls(int n) { return waitFor([&] { return portal->calls().size() >= n; }, 10000); }

    DBusDaemon bus;
    LogCapture log;
    std::unique_ptr<StandInPortal> portal;
};

TEST_F(PortalInput, ChosenWhereMutterIsMissingItAsksOnceAndSendsEverythingInOrder)
{
    auto synth = chooseLinuxInputSynth(true, bus.address());
    ASSERT_TRUE(synth);
    EXPECT_EQ(synth->backendName(), "desktop portal remote desktop");
    EXPECT_TRUE(log.contains("go through the desktop portal's remote desktop interface"));
    RemoteDesktopInputSynth& rd = use(std::move(synth));
    // No request until the first press: the desktop asks the user then.
    spin(100);
    EXPECT_TRUE(portal->calls().isEmpty());

    PadModeControlProcessor::shared().execute(std::nullopt, "sys://shortcut?key=k&mods=ctrl,shift", nullptr);
    ASSERT_TRUE(waitForCalls(9)) << portal->calls().join(" | ").toStdString();
    InputSynth& input = InputSynth::shared();
    input.movePointer(input.pointerPosition() + QPointF(5, -3), false);
    input.postButton(MouseButton::Left, true, input.pointerPosition(), 1);
    input.postButton(MouseButton::Left, false, input.pointerPosition(), 1);
    input.postScroll(0, 12);
    ASSERT_TRUE(waitForCalls(13)) << portal->calls().join(" | ").toStdString();
    rd.waitUntilSent();
    EXPECT_EQ(portal->calls(), QStringList({"CreateSession", "SelectDevices types=3", "Start",
                                   "NotifyKeyboardKeysym 65507 1", "NotifyKeyboardKeysym 65505 1",
                                   "NotifyKeyboardKeysym 107 1", "NotifyKeyboardKeysym 107 0",
                                   "NotifyKeyboardKeysym 65505 0", "NotifyKeyboardKeysym 65507 0",
                                   "NotifyPointerMotion 5 -3", "NotifyPointerButton 272 1",
                                   "NotifyPointerButton 272 0", "NotifyPointerAxis 0 -10 finish"}));

    // Later presses reuse the session: no second consent.
    portal->clear();
    PadModeControlProcessor::shared().execute(std::nullopt, "sys://shortcut?key=return", nullptr);
    ASSERT_TRUE(waitForCalls(2));
    rd.waitUntilSent();
    EXPECT_EQ(portal->calls(), QStringList({"NotifyKeyboardKeysym 65293 1", "NotifyKeyboardKeysym 65293 0"}));
}

TEST_F(PortalInput, ASessionTheDesktopClosesIsLoggedOnceAndAskedForAgainAtTheNextPress)
{
    RemoteDesktopInputSynth& rd = use(makePortalInputSynth(bus.address()));
    PadModeControlProcessor::shared().execute(std::nullopt, "sys://shortcut?key=x", nullptr);
    ASSERT_TRUE(waitForCalls(5));
    portal->clear();
    portal->closeSession();
    ASSERT_TRUE(waitFor([&] { return log.contains("session ended"); }, 10000));
    spin(100);
    EXPECT_EQ(log.count("session ended (closed by the desktop)"), 1);

    for (const char* url : {"sys://shortcut?key=y", "sys://shortcut?key=z"})
        PadModeControlProcessor::shared().execute(std::nullopt, url, nullptr);
    ASSERT_TRUE(waitForCalls(7)) << portal->calls().join(" | ").toStdString();
    rd.waitUntilSent();
    EXPECT_EQ(portal->calls(), QStringList({"CreateSession", "SelectDevices types=3", "Start",
                                   "NotifyKeyboardKeysym 121 1", "NotifyKeyboardKeysym 121 0",
                                   "NotifyKeyboardKeysym 122 1", "NotifyKeyboardKeysym 122 0"}));
    EXPECT_EQ(log.count("session ended"), 1);
}

TEST_F(PortalInput, PressesWhileTheUserReadsTheDialogWaitInOrderWithoutHoldingTheEventLoop)
{
    portal->answerStartWith(StandInPortal::waitForTheUser);
    RemoteDesktopInputSynth& rd = use(makePortalInputSynth(bus.address()));
    PadModeControlProcessor::shared().execute(std::nullopt, "sys://shortcut?key=a", nullptr);
    ASSERT_TRUE(waitForCalls(3));
    // The dialog is open: presses and moves return, and the main loop turns.
    bool turned = false;
    QTimer::singleShot(0, [&] { turned = true; });
    InputSynth::shared().postKey(11, true, 0); // b
    InputSynth::shared().postKey(11, false, 0);
    InputSynth::shared().movePointer(QPointF(4, 0), false);
    EXPECT_TRUE(waitFor([&] { return turned; }, 10000));
    spin(100);
    EXPECT_EQ(portal->calls(), QStringList({"CreateSession", "SelectDevices types=3", "Start"}));

    portal->grantPendingStart();
    ASSERT_TRUE(waitForCalls(8)) << portal->calls().join(" | ").toStdString();
    rd.waitUntilSent();
    EXPECT_EQ(portal->calls(), QStringList({"CreateSession", "SelectDevices types=3", "Start",
                                   "NotifyKeyboardKeysym 97 1", "NotifyKeyboardKeysym 97 0",
                                   "NotifyKeyboardKeysym 98 1", "NotifyKeyboardKeysym 98 0",
                                   "NotifyPointerMotion 4 0"}));
}

TEST_F(PortalInput, AUserWhoDeclinesIsNotAskedAgainAndNothingIsSent)
{
    portal->answerStartWith(1);
    RemoteDesktopInputSynth& rd = use(makePortalInputSynth(bus.address()));
    PadModeControlProcessor::shared().execute(std::nullopt, "sys://shortcut?key=c&mods=cmd", nullptr);
    ASSERT_TRUE(waitForCalls(3));
    rd.waitUntilSent();
    EXPECT_TRUE(log.contains("The user declined remote control of this desktop"));
    EXPECT_FALSE(InputSynth::shared().available());

    PadModeControlProcessor::shared().execute(std::nullopt, "sys://shortcut?key=v", nullptr);
    InputSynth::shared().postScroll(0, 24);
    spin(200);
    rd.waitUntilSent();
    EXPECT_EQ(portal->calls(), QStringList({"CreateSession", "SelectDevices types=3", "Start", "Close"}));
}

} // namespace
