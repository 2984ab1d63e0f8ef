#pragma once

#include <optional>
#include <string>

#include "worker/line_state.h"

namespace varnholt {

class LineContext;

// How a run ended: the final text and class it was reported with, or no class for an upgrade
// that reached its success box, which the design ends without FinishLine.
struct RunEnding {
    std::string text;
    std::optional<Outcome> outcome;
};

// Told of every run of a line, on the job's thread. Each call must return at once: whatever it
// keeps of a run must never hold up the job.
class RunWatcher {
  public:
    virtual ~RunWatcher() = default;
    // Once per process, when no other instance can hold the lines: runs that an earlier process
    // left unfinished are its to close.
    virtual void StationOpens() = 0;
    virtual void RunBegins(LineContext& context, LineOperation operation) = 0;
    // The first ending of a run counts; later ones of the same run are ignored.
    virtual void RunEnds(LineContext& context, const RunEnding& ending) = 0;
    // The job has returned: a run it left without an ending is closed as failed.
    virtual void RunReturns(LineContext& context) = 0;
    // Waits, briefly, until what was handed over is kept: the process is about to end.
    virtual void Settle() = 0;
};

}  // namespace varnholt
