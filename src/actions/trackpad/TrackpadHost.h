#pragma once
#include "model/ButtonConfig.h"

#include <QString>
#include <optional>

namespace kestrune {

class ControlHost;

// What the trackpad processor needs of the peer host. The peer host (or an
// adapter around it) implements it and hands it over as a shared_ptr; the
// processor keeps that pointer only until the queued operation has run.
class TrackpadHost {
public:
    virtual ~TrackpadHost() = default;
    // The host's cached PAD of that identifier, or nothing. Called on the
    // processor's own queue: it must be safe off the main thread and must not
    // wait for the main thread.
    virtual std::optional<ButtonConfig> cachedButtonConfig(const QString& buttonId) const = 0;
    // The host that swipe actions hand on to the CONTROL processor; may be null.
    virtual ControlHost* controlHost() const { return nullptr; }
};

} // namespace kestrune
