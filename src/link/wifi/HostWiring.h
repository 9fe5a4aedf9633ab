#pragma once
#include "link/wifi/MultipeerHostManager.h"

namespace kestrune {

class USBMuxHostManager;

// Ties the USB host and the peer host together both ways: the USB host
// asks the peer host's permission list and delivers every payload to its
// USB intake; the peer host sends over the USB host and asks it which
// remotes are attached. Neither keeps the other alive: a host that is gone
// is skipped. Main thread, before the USB host starts monitoring.
void connectUSBHost(MultipeerHostManager& host, USBMuxHostManager& usb);

} // namespace kestrune

namespace kestrune {

class PadModeMonitorProcessor;
class SystemInfoFeed;

// What wireHostServices set up and must take down again before the host goes.
class WiredHostServices {
public:
    ~WiredHostServices();
    SystemInfoFeed* feed() const;
    // Clears every hook it set (USB, peer router, dimmer, audio, the host's
    // links) and ends the feed after its last sample. Main thread; idempotent.
    void unwire(MultipeerHostManager& host);

private:
    friend std::shared_ptr<WiredHostServices> wireHostServices(MultipeerHostManager& host,
                                                               PadModeMonitorProcessor* probes);
    struct State;
    std::shared_ptr<State> state_;
};

// Hands the host everything a press, a pointer or knob message and the live
// figures reach: the router's executors (CONTROL, WORKSPACE, TRACKPAD,
// TRIGGER), the intakes' immediate services (trackpad, dimmer, volume,
// workspace restore), the sys_info feed, the system-audio sends and the
// peer router's Wi-Fi side. Main thread, once, after connectUSBHost. The
// feed samples the shared probes unless given others (tests: fixture trees).
std::shared_ptr<WiredHostServices> wireHostServices(MultipeerHostManager& host,
                                                    PadModeMonitorProcessor* probes = nullptr);

} // namespace kestrune
