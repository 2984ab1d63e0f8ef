#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

namespace varnholt {

class LineContext;

// One thing done between two tries of a request: a wait, or opening the DIAG port again.
struct PauseStep {
    enum class Kind { Wait, ReopenDiag } kind;
    uint32_t ms = 0;
};

inline PauseStep Wait(uint32_t ms) {
    return {PauseStep::Kind::Wait, ms};
}
inline PauseStep Reopen() {
    return {PauseStep::Kind::ReopenDiag, 0};
}

using Pause = std::vector<PauseStep>;

// A request's tries: one more than the pauses between them.
struct TryLadder {
    std::vector<Pause> between;

    TryLadder(std::initializer_list<Pause> pauses) : between(pauses) {}
    // The same wait before every further try.
    static TryLadder Evenly(int tries, uint32_t waitMs);
};

// Tries the request until it succeeds, pausing as the ladder says; false when every try failed.
bool RunTries(LineContext& context, const TryLadder& ladder, const std::function<bool()>& request);

}  // namespace varnholt
