#include "worker/try_ladder.h"

#include "link/nv_status.h"
#include "worker/line_context.h"
#include "worker/modem_control.h"
#include "worker/modem_waits.h"

namespace varnholt {

TryLadder TryLadder::Evenly(int tries, uint32_t waitMs) {
    TryLadder ladder{};
    // Three tries need two pauses, so tries must be at least 1: a negative count would convert to
    // a huge one.
    ladder.between.assign(tries - 1, Pause{Wait(waitMs)});
    return ladder;
}

TryLadder TryLadder::AfterEachFailure(int tries, const Pause& pause) {
    TryLadder ladder{};
    ladder.between.assign(tries - 1, pause);
    return ladder.AndAfterLast(pause);
}

namespace {

void RunPause(LineContext& context, const Pause& pause) {
    for (const PauseStep& step : pause) {
        switch (step.kind) {
            case PauseStep::Kind::Wait:
                context.Wait(step.ms);
                break;
            case PauseStep::Kind::ReopenDiag:
                OpenDiagPort(context, context.DiagPort());
                break;
            case PauseStep::Kind::ReopenAt:
                OpenAtPort(context, context.DataPort());
                break;
        }
    }
}

// `hopeless` says after a failed try that the others could not succeed: they and their pauses
// are left out.
bool RunTriesUnless(LineContext& context, const TryLadder& ladder,
                    const std::function<bool()>& request, const std::function<bool()>& hopeless) {
    for (size_t attempt = 0;; ++attempt) {
        if (request()) {
            return true;
        }
        if (hopeless && hopeless()) {
            return false;
        }
        if (attempt == ladder.between.size()) {
            RunPause(context, ladder.afterLastFailure);
            return false;
        }
        RunPause(context, ladder.between[attempt]);
    }
}

}  // namespace

bool RunTries(LineContext& context, const TryLadder& ladder, const std::function<bool()>& request) {
    return RunTriesUnless(context, ladder, request, nullptr);
}

bool RunFlashTries(LineContext& context, const TryLadder& ladder,
                   const std::function<bool()>& request) {
    return RunTriesUnless(context, ladder, request, [&] { return context.Link().PortGone(); });
}

bool RunNvTries(LineContext& context, const TryLadder& ladder, const std::function<bool()>& request,
                const uint16_t& status) {
    return RunTriesUnless(context, ladder, request,
                          [&] { return FastPacing(context) && NvStatusIsFinal(status); });
}

}  // namespace varnholt
