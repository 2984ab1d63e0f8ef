#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/clock.h"

namespace varnholt {

// Keeps a real modem's ports published for discovery where no driver does it (Linux: from sysfs)
// for as long as it lives, and says once about each problem that the user must fix.
class PortPublishing {
  public:
    using Notice = std::function<void(const std::string& text)>;
    virtual ~PortPublishing() = default;
};

// Starts it for the modem that the re-plug device text ("USB\Vid_05c6&Pid_2000") names by its
// vendor id. Null where the system's drivers publish the ports themselves, and when a setting is
// wrong: then false, with the reason.
bool StartPortPublishing(Clock& clock, const std::string& replugDeviceText,
                         PortPublishing::Notice notice, std::unique_ptr<PortPublishing>& started,
                         std::string& reason);

}  // namespace varnholt
