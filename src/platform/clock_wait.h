#pragma once

#include <cstdint>
#include <functional>

#include "platform/clock.h"

namespace varnholt {

// Sleeps up to ms on the clock, asking `done` at once and then every sliceMs, and returns true as
// soon as it says yes; false once ms have passed. Ended by the clock's time, not by counting
// slices: every slice oversleeps a little (timer slack, scheduling), and on a busy machine the
// slices of a long wait add up.
bool WaitUntil(Clock& clock, uint32_t ms, uint32_t sliceMs, const std::function<bool()>& done);

}  // namespace varnholt
