/*
 * Backs the clock with the standard library's thread sleep and steady clock.
 */
#include "platform/real_clock.h"

#include <chrono>
#include <thread>

namespace varnholt {

void RealClock::Sleep(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

uint32_t RealClock::TickCount() {
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    // Keeps the low 32 bits, so the count wraps about every 49.7 days.
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace varnholt
