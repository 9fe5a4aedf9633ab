#pragma once

namespace kestrune {

// What the CONTROL processor needs of the peer host. The peer host implements
// it; a press without a host passes null.
class ControlHost {
public:
    virtual ~ControlHost() = default;
    // Sends fresh live figures to the remotes now (after a mute toggle), on
    // any thread; the host decides whether a push is due.
    virtual void pushSystemInfo() = 0;
};

} // namespace kestrune
