#include "worker/try_ladder.h"

#include "worker/line_context.h"
#include "worker/modem_control.h"

namespace varnholt {

TryLadder TryLadder::Evenly(int tries, uint32_t waitMs) {
    TryLadder ladder{};
    ladder.between.assign(tries - 1, Pause{Wait(waitMs)});
    return ladder;
}

bool RunTries(LineContext& context, const TryLadder& ladder, const std::function<bool()>& request) {
    for (size_t attempt = 0;; ++attempt) {
        if (request()) {
            return true;
        }
        if (attempt == ladder.between.size()) {
            return false;
        }
        for (const PauseStep& step : ladder.between[attempt]) {
            if (step.kind == PauseStep::Kind::Wait) {
                context.Wait(step.ms);
            } else {
                OpenDiagPort(context, context.DiagPort());
            }
        }
    }
}

}  // namespace varnholt
