#include "worker/modem_waits.h"

#include <algorithm>

#include "link/phone_link.h"
#include "worker/line_context.h"
#include "worker/workbench.h"

namespace varnholt {

bool FastPacing(LineContext& context) {
    return context.Link().GetPacing().mode == PacingMode::Fast;
}

bool WaitForModem(LineContext& context, uint32_t ms, const std::function<bool()>& arrived) {
    if (!FastPacing(context)) {
        context.Wait(ms);
        return false;
    }
    Clock& clock = context.Bench().TheClock();
    const uint32_t start = clock.TickCount();
    for (;;) {
        if (arrived()) {
            return true;
        }
        const uint32_t waited = clock.TickCount() - start;  // unsigned: the tick count wraps
        if (waited >= ms) {
            return false;
        }
        context.Wait(std::min(ms - waited, kModemLookMs));
    }
}

void PauseAfterRequest(LineContext& context, bool answered, uint32_t ms) {
    if (!answered || !FastPacing(context)) {
        context.Wait(ms);
    }
}

}  // namespace varnholt
