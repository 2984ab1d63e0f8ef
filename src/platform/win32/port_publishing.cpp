#include "platform/port_publishing.h"

namespace varnholt {

// The modem's drivers publish its ports in the registry themselves.
bool StartPortPublishing(Clock&, const std::string&, PortPublishing::Notice,
                         std::unique_ptr<PortPublishing>& started, std::string&) {
    started.reset();
    return true;
}

}  // namespace varnholt
