#include "worker/modem_waits.h"

#include "link/phone_link.h"
#include "platform/clock_wait.h"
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
    return WaitUntil(context.Bench().TheClock(), ms, kModemLookMs, arrived);
}

void PauseAfterRequest(LineContext& context, bool answered, uint32_t ms) {
    if (!answered || !FastPacing(context)) {
        context.Wait(ms);
    }
}

}  // namespace varnholt
