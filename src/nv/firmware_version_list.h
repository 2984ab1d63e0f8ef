#pragma once

#include <string_view>

#include "link/phone_link.h"
#include "platform/clock.h"

namespace varnholt {

// Whether the modem's software version, compared in capitals, is one of the firmware versions
// whose download-mode and autorun switches take the inverted value bytes.
bool IsListedVersionText(std::string_view version);

// Asks the modem for its software version; a modem that does not answer runs no listed version.
bool IsListedFirmwareVersion(PhoneLink& link, Clock& clock);

}  // namespace varnholt
