#pragma once

#include <functional>
#include <thread>

#include "platform/clock.h"

namespace varnholt {

// Starts a thread that takes part in the clock's time keeping for its whole life.
std::thread StartClockThread(Clock& clock, std::function<void()> body);

}  // namespace varnholt
