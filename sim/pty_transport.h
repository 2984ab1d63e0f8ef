#pragma once

#include <signal.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "sim/driver_registry.h"
#include "sim/modem_bus.h"
#include "sim/pty_port.h"

namespace varnholt::sim {

// Mirrors a bus onto pseudo-terminals in the state folder, in real time: every present port gets
// a pty pair and its <state>/ports/comN link, the drivers' registry entries go to
// <state>/registry.reg, and bytes move between the ptys and the modems. Ports that vanish take
// their pty and link with them.
class PtyTransport {
  public:
    PtyTransport(ModemBus& bus, std::filesystem::path stateFolder, std::ostream& log);
    ~PtyTransport();

    // One round of moving bytes and following the bus; throws std::runtime_error when a port or
    // the registry file cannot be published.
    void Step();
    // Sleeps until there is work for Step: a host wrote to a port, bytes queued for a host can go
    // on, or the bus has an event due. A signal that the mask lets through ends the wait early.
    void Wait(const sigset_t& mask);
    // Removes every link and the registry file.
    void Unpublish();

  private:
    struct Mirror {
        ModemBus::PortRef ref;
        std::unique_ptr<PtyPort> pty;
    };

    void FollowPorts();
    void WriteRegistry();

    ModemBus& bus_;
    std::filesystem::path stateFolder_;
    std::ostream& log_;
    std::map<int, Mirror> mirrors_;  // by COM number
    std::optional<uint64_t> followedGeneration_;
};

}  // namespace varnholt::sim
