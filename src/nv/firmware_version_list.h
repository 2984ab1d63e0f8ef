#pragma once

#include <string_view>

namespace varnholt {

// Whether the modem's software version, compared in capitals, is one of the firmware versions
// whose download-mode and autorun switches take the inverted value bytes.
bool IsListedVersionText(std::string_view version);

}  // namespace varnholt
