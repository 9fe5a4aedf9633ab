/*
 * Simulates peer-to-peer networking inside one process, so a host can advertise, be invited and
 * exchange data with remotes that are plain objects. A remote finds an advertiser through the
 * shared Network, its invitation is posted to the serial queue, and the delegate's answer makes a
 * session join the remote's RemoteCore. Data to a remote goes straight into its inbox on the
 * sender's thread, while everything bound for a host delegate passes through the queue and so
 * keeps its order. Session and RemoteCore each hold their own record of the link under their own
 * mutex, so a change of connection has to update both.
 */
#include "platform/InProcessPeerSession.h"

#include "core/SerialQueue.h"
#include "platform/Service.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <mutex>
#include <vector>

namespace kestrune {

// ---- PeerID ----------------------------------------------------------------

PeerID PeerID::create(const QString& displayName)
{
    PeerID id;
    const QByteArray utf8 = displayName.toUtf8();
    // The limit counts UTF-8 bytes, not characters: 32 two-byte letters make 64 bytes and are
    // refused. A refused name returns the default id, whose uid is null, which is what isNull()
    // tests.
    if (utf8.isEmpty() || utf8.size() > maxDisplayNameBytes)
        return id;
    id.name_ = displayName;
    id.uid_ = QUuid::createUuid();
    return id;
}

QByteArray PeerID::archived() const
{
    if (isNull())
        return {};
    QJsonObject o;
    o["displayName"] = name_;
    o["uid"] = uid_.toString(QUuid::WithoutBraces);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Rebuilds the identity through create(), so a stored name passes the same checks as a new one.
// Empty input, such as archived() gives for a null id, fails to parse and yields nullopt.
std::optional<PeerID> PeerID::unarchive(const QByteArray& data)
{
    QJsonParseError err {};
    const QJsonDocument doc = QJsonDocument::fromJson(data, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    if (!o.value("displayName").isString() || !o.value("uid").isString())
        return std::nullopt;
    PeerID id = create(o.value("displayName").toString());
    const QUuid uid = QUuid::fromString(o.value("uid").toString());
    if (id.isNull() || uid.isNull())
        return std::nullopt;
    // Replaces the random uid that create() has just made; without this the peer would come back
    // as a different identity.
    id.uid_ = uid;
    return id;
}

// Hashing the uid alone agrees with operator==, since equal ids have equal uids. Ids that differ
// only in name share a hash and are told apart by the comparison.
size_t qHash(const PeerID& peer, size_t seed)
{
    return qHash(peer.uid(), seed);
}

const char* peerStateName(PeerState state)
{
    // There is no default label, so a compiler can warn when a new state is not handled; the
    // return below catches values outside the enum.
    switch (state) {
    case PeerState::NotConnected:
        return "notConnected";
    case PeerState::Connecting:
        return "connecting";
    case PeerState::Connected:
        return "connected";
    }
    return "unknown";
}

// ---- the in-process network -------------------------------------------------

class InProcessSession;
// The structs below hold these classes only through weak pointers, so forward declarations are
// enough.
class InProcessAdvertiser;

namespace inprocess {

// Meeting point of one transport and its remotes, which own it jointly; sessions and advertisers
// refer to it weakly. The mutex guards both the queue pointer and the advertiser list.
struct Network {
    std::mutex mutex;
    // Becomes null when the transport is destroyed. A remote can keep the Network alive longer
    // than that, so users of the queue check it first.
    std::unique_ptr<SerialQueue> queue = std::make_unique<SerialQueue>("com.kestrune.peersession.delegate");
    // In order of first registration. Entries are weak, so being listed does not keep an
    // advertiser alive.
    std::vector<std::weak_ptr<InProcessAdvertiser>> advertisers;

    // Drops fn silently once the queue is gone. It takes the mutex, which is not recursive, so a
    // caller must not already hold it.
    void post(std::function<void()> fn)
    {
        std::lock_guard lock(mutex);
        if (queue)
            queue->async(std::move(fn));
    }
};

// The remote's side of a link, shared by the InProcessRemote, the session that lists it and any
// pending invitation.
struct RemoteCore {
    mutable std::mutex mutex;
    // Set while the remote is constructed and not changed afterwards, which is why sessions read
    // it without taking the mutex.
    PeerID id;
    EncryptionPreference encryption = EncryptionPreference::Required;
    PeerState state = PeerState::NotConnected;
    bool declined = false;
    bool holdHandshake = false;
    // Weak because the session owns this core through its peer list; a strong pointer back would
    // form a cycle and keep both alive.
    std::weak_ptr<InProcessSession> session;
    QList<QByteArray> inbox;
    // Runs parallel to inbox: entry i is the mode of message i, so both lists must be appended to
    // and cleared together.
    QList<SendMode> modes;
    std::function<void()> onReceive;

    void receive(const QByteArray& data, SendMode mode)
    {
        std::function<void()> notify;
        {
            std::lock_guard lock(mutex);
            inbox << data;
            modes << mode;
            // Copied under the lock but called after it is released, so the callback can call
            // received() or takeReceived(), which lock the same mutex.
            notify = onReceive;
        }
        if (notify)
            notify();
    }
    // The session is gone or dropped this remote.
    void dropped(const InProcessSession* from, bool declinedNow)
    {
        std::lock_guard lock(mutex);
        auto current = session.lock();
        if (current && current.get() != from)
            return; // already in another session
        session.reset();
        state = PeerState::NotConnected;
        // Sticky: a later drop without a decline keeps an earlier true. A new invitation or a join
        // resets it.
        declined = declined || declinedNow;
    }
};

} // namespace inprocess

namespace {

// Optional goes with anything; otherwise both sides must want the same. Required with Required or
// None with None passes, Required with None does not.
bool encryptionCompatible(EncryptionPreference a, EncryptionPreference b)
{
    if (a == EncryptionPreference::Optional || b == EncryptionPreference::Optional)
        return true;
    return a == b;
}

// Service types are 1 to 15 characters of lower-case ASCII letters, digits and
// hyphens, with a letter or digit at each end and no double hyphen.
bool validServiceType(const QString& type)
{
    // The first alternative covers lengths 2 to 15: one end, up to 13 inner characters, the other
    // end. The second covers a single character. The lookahead refuses a hyphen followed by
    // another, so "a-b" matches and "a--b" does not.
    static const QRegularExpression re("^[a-z0-9](?:[a-z0-9]|-(?!-)){0,13}[a-z0-9]$|^[a-z0-9]$");
    return re.match(type).hasMatch();
}

// What fits in one advertisement packet of discovery info.
constexpr int maxDiscoveryInfoBytes = 400;

} // namespace

// Must be owned by a shared_ptr, because join() and post() hand out weak_from_this(). Callbacks
// are posted with mutex_ released, and delegates are called without it too, so a delegate may call
// back into the session.
class InProcessSession final : public PeerSession, public std::enable_shared_from_this<InProcessSession> {
public:
    InProcessSession(std::weak_ptr<inprocess::Network> net, PeerID me, EncryptionPreference encryption)
        : net_(std::move(net))
        , me_(std::move(me))
        , encryption_(encryption)
    {
    }

    ~InProcessSession() override
    {
        // Released without a disconnect: the remotes lose their link all the same.
        for (auto& p : peers_)
            p.remote->dropped(this, false);
    }

    PeerID myPeerID() const override { return me_; }
    EncryptionPreference encryptionPreference() const override { return encryption_; }

    void setDelegate(std::weak_ptr<PeerSessionDelegate> delegate) override
    {
        std::lock_guard lock(mutex_);
        delegate_ = std::move(delegate);
    }

    QList<PeerID> connectedPeers() const override
    {
        std::lock_guard lock(mutex_);
        QList<PeerID> out;
        // Peers still in the handshake are listed in peers_ but left out here.
        for (const auto& p : peers_)
            if (p.state == PeerState::Connected)
                out << p.remote->id;
        return out;
    }

    bool send(const QByteArray& data, const QList<PeerID>& peers, SendMode mode, QString* error) override
    {
        // Recipients are resolved first and served later, so one unconnected peer fails the call
        // before anything is delivered. A peer listed twice gets the data twice.
        std::vector<std::shared_ptr<inprocess::RemoteCore>> targets;
        {
            std::lock_guard lock(mutex_);
            auto fail = [&](const QString& why) {
                if (error)
                    *error = why;
                return false;
            };
            if (closed_)
                return fail("The session is disconnected");
            if (peers.isEmpty())
                return fail("No peers to send to");
            for (const PeerID& id : peers) {
                auto it = std::find_if(peers_.begin(), peers_.end(), [&](const Peer& p) {
                    return p.remote->id == id && p.state == PeerState::Connected;
                });
                if (it == peers_.end())
                    return fail("Peer " + id.displayName() + " is not connected");
                targets.push_back(it->remote);
            }
        }
        // Runs without mutex_, because receive() calls the remote's callback on this thread and
        // that callback may send back through remoteSent(), which locks it.
        for (auto& r : targets)
            r->receive(data, mode);
        return true;
    }

    void disconnect() override
    {
        std::vector<Peer> peers;
        {
            std::lock_guard lock(mutex_);
            // Final: nothing sets it back. From here on join() turns remotes away, send() fails
            // and callbacks still queued are discarded on delivery.
            closed_ = true;
            peers.swap(peers_);
        }
        for (auto& p : peers)
            p.remote->dropped(this, false);
    }

    // ---- the remote side ----

    void join(const std::shared_ptr<inprocess::RemoteCore>& remote)
    {
        bool hold = false;
        EncryptionPreference theirs;
        {
            std::lock_guard lock(mutex_);
            if (closed_) {
                // A closed session counts as a decline, so the remote sees wasDeclined().
                remote->dropped(nullptr, true);
                return;
            }
            // A remote that joins the same session again replaces its old entry, so it is listed
            // once and has to pass through Connecting again.
            peers_.erase(std::remove_if(peers_.begin(), peers_.end(),
                             [&](const Peer& p) { return p.remote == remote; }),
                peers_.end());
            peers_.push_back({remote, PeerState::Connecting});
        }
        {
            std::lock_guard lock(remote->mutex);
            remote->session = weak_from_this();
            remote->state = PeerState::Connecting;
            remote->declined = false;
            hold = remote->holdHandshake;
            theirs = remote->encryption;
        }
        // Posted before any later state, so the delegate sees Connecting first, followed by
        // Connected or NotConnected.
        report(remote->id, PeerState::Connecting);
        if (!encryptionCompatible(encryption_, theirs)) {
            removePeer(remote);
            // Passes false, so a clash of encryption leaves wasDeclined() false although the
            // remote ends up NotConnected.
            remote->dropped(this, false);
            report(remote->id, PeerState::NotConnected);
            return;
        }
        if (!hold)
            completeJoin(remote);
    }

    // Reached from join() or, for a held handshake, from completeHandshake(). Only an entry still
    // Connecting moves on, so if both arrive, Connected is reported once.
    void completeJoin(const std::shared_ptr<inprocess::RemoteCore>& remote)
    {
        {
            std::lock_guard lock(mutex_);
            auto it = std::find_if(peers_.begin(), peers_.end(), [&](const Peer& p) { return p.remote == remote; });
            if (closed_ || it == peers_.end() || it->state != PeerState::Connecting)
                return;
            it->state = PeerState::Connected;
        }
        {
            std::lock_guard lock(remote->mutex);
            remote->state = PeerState::Connected;
        }
        report(remote->id, PeerState::Connected);
    }

    // True means the data was accepted for the queue, not that a delegate got it: the session may
    // close or its delegate vanish before delivery.
    bool remoteSent(const std::shared_ptr<inprocess::RemoteCore>& remote, const QByteArray& data)
    {
        {
            std::lock_guard lock(mutex_);
            auto it = std::find_if(peers_.begin(), peers_.end(), [&](const Peer& p) { return p.remote == remote; });
            if (closed_ || it == peers_.end() || it->state != PeerState::Connected)
                return false;
        }
        post([data, peer = remote->id](InProcessSession& s, PeerSessionDelegate& d) {
            d.sessionDidReceiveData(s, data, peer);
        });
        return true;
    }

    void remoteLeft(const std::shared_ptr<inprocess::RemoteCore>& remote)
    {
        // Reports only if the remote was still listed, so leaving twice, or leaving after the
        // session disconnected, gives no second callback.
        if (removePeer(remote))
            report(remote->id, PeerState::NotConnected);
    }

private:
    struct Peer {
        std::shared_ptr<inprocess::RemoteCore> remote;
        PeerState state;
    };

    // Tells whether an entry was really removed. It locks mutex_ itself, so call it without
    // holding that lock.
    bool removePeer(const std::shared_ptr<inprocess::RemoteCore>& remote)
    {
        std::lock_guard lock(mutex_);
        const auto before = peers_.size();
        peers_.erase(std::remove_if(peers_.begin(), peers_.end(),
                         [&](const Peer& p) { return p.remote == remote; }),
            peers_.end());
        return peers_.size() != before;
    }

    void report(const PeerID& peer, PeerState state)
    {
        post([peer, state](InProcessSession& s, PeerSessionDelegate& d) {
            d.sessionPeerDidChangeState(s, peer, state);
        });
    }

    void post(std::function<void(InProcessSession&, PeerSessionDelegate&)> fn)
    {
        auto net = net_.lock();
        if (!net)
            return;
        // Captures a weak pointer so that a queued callback does not keep a released session
        // alive.
        net->post([weak = weak_from_this(), fn = std::move(fn)] {
            auto self = weak.lock();
            if (!self)
                return;
            std::shared_ptr<PeerSessionDelegate> delegate;
            {
                std::lock_guard lock(self->mutex_);
                // Checked at delivery, not when posting, so callbacks queued before disconnect()
                // are suppressed as well. The delegate is looked up here for the same reason: one
                // set in the meantime receives them.
                if (self->closed_)
                    return;
                delegate = self->delegate_.lock();
            }
            if (delegate)
                fn(*self, *delegate);
        });
    }

    std::weak_ptr<inprocess::Network> net_;
    const PeerID me_;
    const EncryptionPreference encryption_;
    // Guards delegate_, peers_ and closed_. The const members above need no lock.
    mutable std::mutex mutex_;
    std::weak_ptr<PeerSessionDelegate> delegate_;
    std::vector<Peer> peers_;
    bool closed_ = false;
};

// Makes a host findable and turns invitations into delegate calls. Like the session it must be
// owned by a shared_ptr, since startAdvertising() registers shared_from_this().
class InProcessAdvertiser final : public PeerAdvertiser, public std::enable_shared_from_this<InProcessAdvertiser> {
public:
    InProcessAdvertiser(std::weak_ptr<inprocess::Network> net, PeerID me, std::optional<DiscoveryInfo> info,
                        QString serviceType)
        : net_(std::move(net))
        , me_(std::move(me))
        , info_(std::move(info))
        , serviceType_(std::move(serviceType))
    {
    }

    PeerID myPeerID() const override { return me_; }
    QString serviceType() const override { return serviceType_; }
    std::optional<DiscoveryInfo> discoveryInfo() const override { return info_; }

    void setDelegate(std::weak_ptr<PeerAdvertiserDelegate> delegate) override
    {
        std::lock_guard lock(mutex_);
        delegate_ = std::move(delegate);
    }

    // Bad input is not reported to the caller: the delegate hears of it later on the queue, and
    // the advertiser stays off. Discovery info of exactly 400 bytes still passes.
    void startAdvertising() override
    {
        QString problem;
        if (!validServiceType(serviceType_))
            problem = "Invalid service type \"" + serviceType_ + "\"";
        else if (infoBytes() > maxDiscoveryInfoBytes)
            problem = "Discovery info is too large";
        auto net = net_.lock();
        if (!net)
            return;
        if (!problem.isEmpty()) {
            net->post([weak = weak_from_this(), problem] {
                auto self = weak.lock();
                if (!self)
                    return;
                if (auto d = self->delegateNow())
                    d->advertiserDidNotStartAdvertising(*self, problem);
            });
            return;
        }
        {
            // This lock is released before the network's is taken. browse() and invite() on a
            // remote hold the network mutex while isAdvertising() takes this one, so nesting them
            // the other way round here could deadlock.
            std::lock_guard lock(mutex_);
            advertising_ = true;
        }
        std::lock_guard lock(net->mutex);
        auto& list = net->advertisers;
        // Clears out advertisers that no longer exist, so the list does not grow with each one
        // ever started.
        list.erase(std::remove_if(list.begin(), list.end(), [](const auto& w) { return w.expired(); }), list.end());
        const auto self = shared_from_this();
        // stopAdvertising() leaves the entry in the list, so a restart finds itself here and keeps
        // its old position instead of being listed twice.
        if (std::none_of(list.begin(), list.end(), [&](const auto& w) { return w.lock() == self; }))
            list.push_back(self);
    }

    void stopAdvertising() override
    {
        std::lock_guard lock(mutex_);
        advertising_ = false;
    }

    bool isAdvertising() const override
    {
        std::lock_guard lock(mutex_);
        return advertising_;
    }

    void invite(const std::shared_ptr<inprocess::RemoteCore>& remote, const QByteArray& context)
    {
        auto net = net_.lock();
        if (!net)
            return;
        net->post([weak = weak_from_this(), remote, context] {
            auto self = weak.lock();
            auto delegate = self ? self->delegateNow() : nullptr;
            // Checked again on the queue because advertising may have stopped since the invitation
            // was sent. With nobody to ask, the remote is told it was declined.
            if (!self || !delegate || !self->isAdvertising()) {
                remote->dropped(nullptr, true);
                return;
            }
            // Held by shared_ptr because the handler is a copyable std::function: all its copies
            // must share one flag for only the first answer to count.
            auto answered = std::make_shared<std::once_flag>();
            InvitationHandler handler = [remote, answered](bool accept, std::shared_ptr<PeerSession> session) {
                std::call_once(*answered, [&] {
                    // Gives null for a null session and for one of another implementation, so
                    // accepting with either is treated as a decline.
                    auto* local = dynamic_cast<InProcessSession*>(session.get());
                    if (!accept || !local) {
                        remote->dropped(nullptr, true);
                        return;
                    }
                    local->join(remote);
                });
            };
            delegate->advertiserDidReceiveInvitation(*self, remote->id, context, handler);
        });
    }

private:
    // Returns a strong pointer, so the delegate stays alive during the call made on it, and that
    // call runs without mutex_.
    std::shared_ptr<PeerAdvertiserDelegate> delegateNow() const
    {
        std::lock_guard lock(mutex_);
        return delegate_.lock();
    }
    // Each pair costs its key and value in UTF-8 plus 2: "name" with "desk" counts 4 + 4 + 2 = 10.
    // No info at all counts 0.
    int infoBytes() const
    {
        int n = 0;
        if (info_)
            for (auto it = info_->begin(); it != info_->end(); ++it)
                n += int(it.key().toUtf8().size() + it.value().toUtf8().size()) + 2;
        return n;
    }

    std::weak_ptr<inprocess::Network> net_;
    const PeerID me_;
    const std::optional<DiscoveryInfo> info_;
    const QString serviceType_;
    mutable std::mutex mutex_;
    std::weak_ptr<PeerAdvertiserDelegate> delegate_;
    bool advertising_ = false;
};

// ---- transport -------------------------------------------------------------

InProcessPeerTransport::InProcessPeerTransport()
    : network_(std::make_shared<inprocess::Network>())
{
}

InProcessPeerTransport::~InProcessPeerTransport()
{
    std::unique_ptr<SerialQueue> queue;
    {
        std::lock_guard lock(network_->mutex);
        // Taken out under the lock but destroyed after it: callbacks that still run may post,
        // which needs this mutex, and would deadlock against the join. What they post now finds no
        // queue and is dropped.
        queue.swap(network_->queue);
    }
    queue.reset(); // runs what is queued, then joins
}

// The session is not registered anywhere; remotes reach it only once an invitation handler is
// given it.
std::shared_ptr<PeerSession> InProcessPeerTransport::makeSession(const PeerID& me, EncryptionPreference encryption)
{
    return std::make_shared<InProcessSession>(network_, me, encryption);
}

std::shared_ptr<PeerAdvertiser> InProcessPeerTransport::makeAdvertiser(const PeerID& me,
    std::optional<DiscoveryInfo> info, const QString& serviceType)
{
    return std::make_shared<InProcessAdvertiser>(network_, me, std::move(info), serviceType);
}

void InProcessPeerTransport::drain()
{
    // The wait happens outside the lock, since callbacks being waited for may post. The raw
    // pointer stays valid only while the transport lives, so do not call this while it is being
    // destroyed.
    SerialQueue* queue = nullptr;
    {
        std::lock_guard lock(network_->mutex);
        queue = network_->queue.get();
    }
    if (queue)
        queue->sync([] {});
}

// ---- remote ----------------------------------------------------------------

InProcessRemote::InProcessRemote(InProcessPeerTransport& transport, const QString& displayName,
                                 EncryptionPreference encryption)
    : InProcessRemote(transport, PeerID::create(displayName), encryption)
{
}

// Fills the core without locking because nothing else can see it yet. If the name constructor was
// given an unusable name, the identity arriving here is null.
InProcessRemote::InProcessRemote(InProcessPeerTransport& transport, PeerID identity, EncryptionPreference encryption)
    : network_(transport.network())
    , core_(std::make_shared<inprocess::RemoteCore>())
{
    core_->id = std::move(identity);
    core_->encryption = encryption;
}

InProcessRemote::~InProcessRemote()
{
    disconnect();
}

const PeerID& InProcessRemote::peerID() const
{
    return core_->id;
}

QList<FoundPeerService> InProcessRemote::browse(const QString& serviceType) const
{
    QList<FoundPeerService> found;
    std::lock_guard lock(network_->mutex);
    for (const auto& weak : network_->advertisers) {
        auto adv = weak.lock();
        if (adv && adv->isAdvertising() && adv->serviceType() == serviceType)
            found << FoundPeerService {adv->myPeerID(), adv->serviceType(), adv->discoveryInfo()};
    }
    return found;
}

// True means only that an advertiser was found and the invitation passed on; the answer shows up
// later in state() and wasDeclined().
bool InProcessRemote::invite(const PeerID& host, const QByteArray& context)
{
    std::shared_ptr<InProcessAdvertiser> target;
    {
        std::lock_guard lock(network_->mutex);
        for (const auto& weak : network_->advertisers) {
            auto adv = weak.lock();
            if (adv && adv->isAdvertising() && adv->myPeerID() == host)
                target = adv; // the newest advertiser of that host wins
        }
    }
    if (!target)
        return false;
    {
        std::lock_guard lock(core_->mutex);
        // Cleared before the invitation is queued; doing it afterwards could wipe out an answer
        // that had already come.
        core_->declined = false;
    }
    // Called after the network lock is released, because posting the invitation takes that same
    // mutex.
    target->invite(core_, context);
    return true;
}

bool InProcessRemote::inviteFirst(const QString& serviceType, const QByteArray& context)
{
    const auto found = browse(serviceType);
    // The front entry is the advertiser registered earliest. The result is also false if that host
    // stops advertising between the two calls.
    return !found.isEmpty() && invite(found.front().host, context);
}

// Read at the moment of joining, so it does not affect a link already made, and setting it to
// false does not finish a handshake that is being held.
void InProcessRemote::setHoldHandshake(bool hold)
{
    std::lock_guard lock(core_->mutex);
    core_->holdHandshake = hold;
}

// Also lifts the hold, so when called before any join it lets the next one complete by itself.
void InProcessRemote::completeHandshake()
{
    // Declared outside the lock so that, if this is the last reference, the session's destructor
    // runs after unlocking; it calls dropped(), which takes the core's mutex.
    std::shared_ptr<InProcessSession> session;
    {
        std::lock_guard lock(core_->mutex);
        core_->holdHandshake = false;
        if (core_->state == PeerState::Connecting)
            session = core_->session.lock();
    }
    if (session)
        session->completeJoin(core_);
}

PeerState InProcessRemote::state() const
{
    std::lock_guard lock(core_->mutex);
    return core_->state;
}

bool InProcessRemote::wasDeclined() const
{
    std::lock_guard lock(core_->mutex);
    return core_->declined;
}

// The mode is ignored: the host's delegate is not told of it. The session is called without the
// core's mutex, because join() can take the session's lock first and the core's second.
bool InProcessRemote::send(const QByteArray& data, SendMode)
{
    std::shared_ptr<InProcessSession> session;
    {
        std::lock_guard lock(core_->mutex);
        if (core_->state != PeerState::Connected)
            return false;
        session = core_->session.lock();
    }
    return session && session->remoteSent(core_, data);
}

// Clears the remote's own record first, then has the session remove its entry and notify the host.
// Without a live session only the first part happens, so repeated calls do no harm.
void InProcessRemote::disconnect()
{
    std::shared_ptr<InProcessSession> session;
    {
        std::lock_guard lock(core_->mutex);
        session = core_->session.lock();
        core_->session.reset();
        core_->state = PeerState::NotConnected;
    }
    if (session)
        session->remoteLeft(core_);
}

QList<QByteArray> InProcessRemote::received() const
{
    std::lock_guard lock(core_->mutex);
    return core_->inbox;
}

QList<QByteArray> InProcessRemote::takeReceived()
{
    std::lock_guard lock(core_->mutex);
    // Emptied together with the inbox to keep the two lists aligned, so read receivedModes()
    // before taking the messages.
    core_->modes.clear();
    return std::exchange(core_->inbox, {});
}

QList<SendMode> InProcessRemote::receivedModes() const
{
    std::lock_guard lock(core_->mutex);
    return core_->modes;
}

void InProcessRemote::setOnReceive(std::function<void()> fn)
{
    std::lock_guard lock(core_->mutex);
    core_->onReceive = std::move(fn);
}

// ---- the process-wide transport --------------------------------------------

namespace {
// A function-local static is built on first use, so it does not depend on the order in which other
// statics are initialised.
ServiceSlot<PeerTransport>& transportSlot()
{
    static ServiceSlot<PeerTransport> slot(&makeLinuxPeerTransport);
    return slot;
}
} // namespace

PeerTransport& PeerTransport::shared() { return transportSlot().get(); }
void PeerTransport::setShared(std::unique_ptr<PeerTransport> t) { transportSlot().set(std::move(t)); }

// Each call makes a transport with a network of its own; remotes find only the advertisers of the
// transport they were built with.
std::unique_ptr<PeerTransport> makeLinuxPeerTransport()
{
    return std::make_unique<InProcessPeerTransport>();
}

} // namespace kestrune
