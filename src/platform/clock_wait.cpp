#include "platform/clock_wait.h"

#include <algorithm>

namespace varnholt {

bool WaitUntil(Clock& clock, uint32_t ms, uint32_t sliceMs, const std::function<bool()>& done) {
    const uint32_t start = clock.TickCount();
    for (;;) {
        if (done()) {
            return true;
        }
        const uint32_t waited = clock.TickCount() - start;  // unsigned: the tick count wraps
        if (waited >= ms) {
            return false;
        }
        clock.Sleep(std::min(ms - waited, sliceMs));
    }
}

}  // namespace varnholt
