#pragma once

#include <cstdint>

namespace varnholt {

// The text of a flash programmer's error reply code.
const char* StreamErrorText(uint32_t code);

}  // namespace varnholt
