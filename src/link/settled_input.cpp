/*
 * Detects the end of a reply by silence, comparing two counts of the queued bytes in each round.
 */
#include "link/settled_input.h"

namespace varnholt {

SettledInput WaitForSettledInput(SerialPort& port, Clock& clock, SettlePolls polls,
                                 uint32_t timeoutMs) {
    const uint32_t start = clock.TickCount();
    for (;;) {
        if (polls.leadMs > 0) {
            clock.Sleep(polls.leadMs);
        }
        const uint32_t before = port.BytesAvailable();
        clock.Sleep(polls.gapMs);
        const uint32_t after = port.BytesAvailable();
        // Unsigned difference: the tick count wraps every 49.7 days.
        const uint32_t elapsed = clock.TickCount() - start;
        // The time limit is tested only after a whole round, so elapsed can exceed it. With counts
        // 3 then 7 at time-out, 3 is returned.
        if ((before >= 1 && before == after) || elapsed > timeoutMs) {
            return {before, elapsed};
        }
    }
}

}  // namespace varnholt
