#pragma once
// A remote device for tests of the peer host: it finds the host through the
// in-process peer transport, joins its session and speaks JSON messages.
// Header-only, so only test programs that link the platform library use it.
#include "platform/InProcessPeerSession.h"
#include "Wait.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <functional>

namespace kestrune::test {

class FakeRemote {
public:
    FakeRemote(InProcessPeerTransport& transport, const QString& name,
               EncryptionPreference encryption = EncryptionPreference::Required)
        : remote(transport, name, encryption)
    {
    }
    FakeRemote(InProcessPeerTransport& transport, PeerID identity)
        : remote(transport, std::move(identity))
    {
    }

    InProcessRemote remote;

    const PeerID& peerID() const { return remote.peerID(); }
    QString name() const { return remote.peerID().displayName(); }

    // Invites the advertising host and waits for the session to connect,
    // inviting again when an invitation was declined (the advertiser it
    // reached was replaced meanwhile), as a real remote keeps browsing.
    bool connect(const QString& serviceType = "kestrune-ctrl", int timeoutMs = 3000)
    {
        bool invited = false;
        return waitFor(
            [&] {
                if (remote.state() == PeerState::Connected)
                    return true;
                if (!invited || remote.wasDeclined())
                    invited = remote.inviteFirst(serviceType);
                return false;
            },
            timeoutMs);
    }

    bool send(const QJsonObject& message) { return remote.send(QJsonDocument(message).toJson(QJsonDocument::Compact)); }
    bool sendType(const QString& type) { return send(QJsonObject {{"type", type}}); }

    // Every received message that is a JSON object, oldest first.
    QList<QJsonObject> messages() const
    {
        QList<QJsonObject> out;
        for (const QByteArray& bytes : remote.received()) {
            const QJsonDocument doc = QJsonDocument::fromJson(bytes);
            if (doc.isObject())
                out << doc.object();
        }
        return out;
    }
    QList<QJsonObject> messagesOfType(const QString& type) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject& m : messages())
            if (m.value("type").toString() == type)
                out << m;
        return out;
    }
    // The isAllowed values of every "auth_status" received, in order.
    QList<bool> authAnswers() const
    {
        QList<bool> out;
        for (const QJsonObject& m : messagesOfType("auth_status"))
            out << m.value("isAllowed").toBool();
        return out;
    }
    bool waitForCount(const QString& type, int count, int timeoutMs = 3000) const
    {
        return waitFor([&] { return messagesOfType(type).size() >= count; }, timeoutMs);
    }
};

} // namespace kestrune::test
