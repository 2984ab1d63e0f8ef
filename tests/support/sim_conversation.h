#pragma once

#include <filesystem>
#include <string>

#include "link/at_channel.h"
#include "link/phone_link.h"
#include "platform/clock.h"
#include "platform/registry.h"

namespace varnholt {

struct DriverPorts {
    int diag = 0;
    int at = 0;
};

// The COM numbers of the most recently added instances of the drivers' services, looked up as
// the drivers publish them; 0 for a port that is not there.
DriverPorts LookUpDriverPorts(Registry& registry, const std::string& diagService = "qcusbser6k",
                              const std::string& atService = "qcusbmdm6k");

// Everything the tool asks of a modem, from finding it to its restart into the flashed firmware,
// with the link's own operations: identification, AT commands, NV read and write, the download
// check, the way into download mode, the flash programmer load and start, the programming of the
// image set in the folder and the restart. Fails the running test at the first step that does
// not succeed. Gives the ports the modem came back under.
DriverPorts RunToolConversation(PhoneLink& link, AtChannel& at, Clock& clock, Registry& registry,
                                const std::filesystem::path& images);

}  // namespace varnholt
