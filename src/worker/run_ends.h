#pragma once

#include <array>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

#include "platform/process_exit.h"
#include "worker/line_state.h"

namespace varnholt {

// How a line's run ended, as far as the process's exit code is concerned.
enum class RunResult { Passed, Failed, Refused };

// What the end of each run means for the process, decided here once for every face. A run is
// open from its START until its job has returned, its boxes answered. A passed upgrade asks for
// the end of the process; the process then ends once no run is open any more, with code 1 when
// the last run of any line failed, so that one line's success never cuts off or hides another's
// failure.
class RunEnds {
  public:
    using Watcher = std::function<void(int line, RunResult result)>;

    void Open(int line);
    // The job's verdict; a later one replaces it. A START refused by its check counts as a
    // refused run of the line, without opening one.
    void Decide(int line, RunResult result);
    // The job has returned. Ends the process when that was asked for and no run is open; tells
    // the watchers how the run ended.
    void Close(int line);
    // A passed upgrade, on its own thread once its box is answered: its run counts as closed,
    // and the process ends as soon as every other run has closed too.
    void EndProcessOnceIdle(int line, ProcessExit& exit);
    // Runs just before this ends the process: what must be kept of the runs is kept.
    void BeforeProcessEnd(std::function<void()> settle) { beforeEnd_ = std::move(settle); }

    bool IsOpen(int line) const;
    // How many runs of the line have closed so far, and how the last one ended.
    int ClosedRuns(int line) const;
    std::optional<RunResult> LastResult(int line) const;
    bool AnyOpen() const;
    // Whether the process is to end once every run has closed.
    bool EndAsked() const;
    // The process's code from the last run of each line: 1 if any failed, else 4 if any was
    // refused, else 0 if any passed; 7 when nothing ran.
    int ExitCode() const;
    // Called on the job's thread as each run closes: a face's or a record's hook. The number
    // is for Unwatch, which returns once no call of that watcher is under way.
    int Watch(Watcher watcher);
    void Unwatch(int watcher);

  private:
    struct LineRun {
        bool open = false;
        std::optional<RunResult> result;
        int closed = 0;
    };
    int ExitCodeLocked() const;
    bool AnyOpenLocked() const;
    // With the lock held: the exit to call now, if the process is to end.
    ProcessExit* DueExitLocked();

    mutable std::mutex mutex_;
    std::array<LineRun, kLineCount> lines_{};
    ProcessExit* exit_ = nullptr;
    std::function<void()> beforeEnd_;
    bool exited_ = false;
    // Held while watchers are called, so that one is never called after its Unwatch.
    std::mutex watchMutex_;
    std::map<int, Watcher> watchers_;
    int nextWatcher_ = 0;
};

}  // namespace varnholt
