#pragma once

#include <cstdint>
#include <string>

namespace varnholt {

// Whole seconds from one tick count to a later one; a wrap of the counter between them does not
// change the result.
uint32_t ElapsedSeconds(uint32_t startTick, uint32_t endTick);

// The text of the success box: the elapsed time in minutes and seconds.
std::string SuccessText(uint32_t elapsedSeconds);

}  // namespace varnholt
