#pragma once

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/port_publishing.h"
#include "platform/posix/linux_port_checks.h"
#include "platform/posix/usb_port_publisher.h"
#include "replug/device_text.h"

namespace varnholt {

// The roles from VARNHOLT_DIAG_INTERFACE and VARNHOLT_AT_INTERFACE, each where set; false with the
// reason when one is no interface number or both name the same.
bool UsbPortRolesFromSettings(UsbPortRoles& roles, std::string& reason);

// Follows the modem's USB serial interfaces in sysfs: publishes them at once and then twice a
// second, so that the ports follow the modem when it re-enumerates, and says each problem once.
// Unpublishes when it ends.
class UsbPortWatch : public PortPublishing {
  public:
    static constexpr uint32_t kPeriodMs = 500;

    UsbPortWatch(Clock& clock, LinuxRoots roots, UsbPortPublisher publisher, UsbDeviceIds replug,
                 Notice notice);
    ~UsbPortWatch() override;

    // One round: find, publish, check.
    void Refresh();
    void Start();

  private:
    void Say(const PortProblem& problem);
    void SayHeldPorts(const std::vector<PortProblem>& problems);

    Clock& clock_;
    const LinuxRoots roots_;
    UsbPortPublisher publisher_;
    const UsbDeviceIds replug_;
    const Notice notice_;
    std::set<PortProblemKind> said_;
    std::set<std::string> heldPorts_;
    std::string lastFailure_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace varnholt
