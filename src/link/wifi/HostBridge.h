#pragma once
#include "link/wifi/MultipeerHostManager.h"
#include "platform/PeerSession.h"

#include <mutex>

namespace kestrune {

// The delegate of every session and advertiser the host makes. It outlives
// the host and forwards to it only while it exists: the host's destructor
// detaches it, waiting for a callback that is running on another queue.
struct HostBridge final : PeerSessionDelegate, PeerAdvertiserDelegate {
    std::recursive_mutex mutex;
    MultipeerHostManager* host = nullptr;

    explicit HostBridge(MultipeerHostManager* h)
        : host(h)
    {
    }

    void detach()
    {
        std::lock_guard lock(mutex);
        host = nullptr;
    }

    template <class F>
    bool with(F&& fn)
    {
        std::lock_guard lock(mutex);
        if (!host)
            return false;
        fn(*host);
        return true;
    }

    void sessionPeerDidChangeState(PeerSession& s, const PeerID& peer, PeerState state) override
    {
        with([&](MultipeerHostManager& h) { h.sessionPeerDidChangeState(s, peer, state); });
    }
    void sessionDidReceiveData(PeerSession& s, const QByteArray& data, const PeerID& peer) override
    {
        with([&](MultipeerHostManager& h) { h.sessionDidReceiveData(s, data, peer); });
    }
    void advertiserDidReceiveInvitation(PeerAdvertiser& a, const PeerID& peer, const QByteArray& context,
                                        InvitationHandler handler) override
    {
        // An invitation that finds no host is declined, so the remote is not left waiting.
        if (!with([&](MultipeerHostManager& h) { h.advertiserDidReceiveInvitation(a, peer, context, handler); }))
            handler(false, nullptr);
    }
    void advertiserDidNotStartAdvertising(PeerAdvertiser& a, const QString& error) override
    {
        with([&](MultipeerHostManager& h) { h.advertiserDidNotStartAdvertising(a, error); });
    }
};

} // namespace kestrune
