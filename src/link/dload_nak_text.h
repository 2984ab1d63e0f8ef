#pragma once

#include <cstdint>

namespace varnholt {

// The reason a boot loader's NAK gives; empty for reasons outside 1 to 12.
const char* DloadNakText(uint16_t reason);

}  // namespace varnholt
