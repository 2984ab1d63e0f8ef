/*
 * Repeats a request, pausing between tries as the ladder says, until it succeeds or the ladder is
 * used up. Both public runners share one loop and differ only in whether a vanished port ends it
 * early. Everything runs on the calling thread, so a call lasts as long as its tries and pauses
 * together.
 */
#include "worker/try_ladder.h"

#include "worker/line_context.h"
#include "worker/modem_control.h"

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

bool RunTriesUntilGone(LineContext& context, const TryLadder& ladder,
                       const std::function<bool()>& request, bool endWhenGone) {
    for (size_t attempt = 0;; ++attempt) {
        if (request()) {
            return true;
        }
        if (endWhenGone && context.Link().PortGone()) {
            return false;
        }
        // With two pauses, attempts 0 and 1 pause and go on, and attempt 2 ends here. An empty
        // ladder still makes one try.
        if (attempt == ladder.between.size()) {
            RunPause(context, ladder.afterLastFailure);
            return false;
        }
        RunPause(context, ladder.between[attempt]);
    }
}

}  // namespace

bool RunTries(LineContext& context, const TryLadder& ladder, const std::function<bool()>& request) {
    return RunTriesUntilGone(context, ladder, request, false);
}

bool RunFlashTries(LineContext& context, const TryLadder& ladder,
                   const std::function<bool()>& request) {
    return RunTriesUntilGone(context, ladder, request, true);
}

}  // namespace varnholt
