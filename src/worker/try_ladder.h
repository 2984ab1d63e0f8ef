#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace varnholt {

class LineContext;

// One thing done between two tries of a request: a wait, or opening the DIAG or AT port again.
struct PauseStep {
    enum class Kind { Wait, ReopenDiag, ReopenAt } kind;
    uint32_t ms = 0;
};

inline PauseStep Wait(uint32_t ms) {
    return {PauseStep::Kind::Wait, ms};
}
inline PauseStep Reopen() {
    return {PauseStep::Kind::ReopenDiag, 0};
}
inline PauseStep ReopenAt() {
    return {PauseStep::Kind::ReopenAt, 0};
}

using Pause = std::vector<PauseStep>;

// A request's tries: one more than the pauses between them. Some ladders pause once more after
// the last failed try before they give up.
struct TryLadder {
    std::vector<Pause> between;
    Pause afterLastFailure;

    TryLadder(std::initializer_list<Pause> pauses) : between(pauses) {}
    // The same wait before every further try.
    static TryLadder Evenly(int tries, uint32_t waitMs);
    // The same pause after every failed try, the last one included.
    static TryLadder AfterEachFailure(int tries, const Pause& pause);
    // This ladder with a pause after its last failed try.
    TryLadder AndAfterLast(Pause pause) const {
        TryLadder ladder = *this;
        ladder.afterLastFailure = std::move(pause);
        return ladder;
    }
};

// Tries the request until it succeeds, pausing as the ladder says; false when every try failed.
bool RunTries(LineContext& context, const TryLadder& ladder, const std::function<bool()>& request);
// The same for a request of the flash on the line's DIAG link, except that a try whose port could
// not take a single byte ends the tries: a modem that went away has lost the flash programmer it
// ran from its memory, and the remaining tries and waits would only wait for nothing.
bool RunFlashTries(LineContext& context, const TryLadder& ladder,
                   const std::function<bool()>& request);
// The same for an NV read or write that leaves its status in `status`: in fast pacing a status
// that another try cannot change (NvStatusIsFinal) ends the tries, with no pause after it.
bool RunNvTries(LineContext& context, const TryLadder& ladder, const std::function<bool()>& request,
                const uint16_t& status);

}  // namespace varnholt
