#include "worker/run_ends.h"

#include <algorithm>

namespace varnholt {

void RunEnds::Open(int line) {
    std::lock_guard lock(mutex_);
    LineRun& run = lines_.at(line);
    run.open = true;
    run.result.reset();
}

void RunEnds::Decide(int line, RunResult result) {
    std::lock_guard lock(mutex_);
    lines_.at(line).result = result;
}

void RunEnds::Close(int line) {
    ProcessExit* exit = nullptr;
    int code = 0;
    std::optional<RunResult> result;
    bool wasOpen = false;
    {
        std::lock_guard lock(mutex_);
        LineRun& run = lines_.at(line);
        wasOpen = run.open;
        run.open = false;
        run.closed += wasOpen ? 1 : 0;
        // A job that returned without a verdict did not pass.
        if (!run.result) {
            run.result = RunResult::Failed;
        }
        result = run.result;
        exit = DueExitLocked();
        code = ExitCodeLocked();
    }
    if (wasOpen) {
        std::lock_guard watching(watchMutex_);
        for (const auto& [number, watcher] : watchers_) {
            watcher(line, *result);
        }
    }
    if (exit != nullptr) {
        if (beforeEnd_) {
            beforeEnd_();
        }
        exit->Exit(code, "");
    }
}

void RunEnds::EndProcessOnceIdle(int line, ProcessExit& exit) {
    {
        std::lock_guard lock(mutex_);
        if (exit_ == nullptr) {
            exit_ = &exit;
        }
    }
    Close(line);
}

ProcessExit* RunEnds::DueExitLocked() {
    if (exit_ == nullptr || exited_ || AnyOpenLocked()) {
        return nullptr;
    }
    exited_ = true;
    return exit_;
}

bool RunEnds::IsOpen(int line) const {
    std::lock_guard lock(mutex_);
    return lines_.at(line).open;
}

int RunEnds::ClosedRuns(int line) const {
    std::lock_guard lock(mutex_);
    return lines_.at(line).closed;
}

std::optional<RunResult> RunEnds::LastResult(int line) const {
    std::lock_guard lock(mutex_);
    return lines_.at(line).result;
}

bool RunEnds::AnyOpen() const {
    std::lock_guard lock(mutex_);
    return AnyOpenLocked();
}

bool RunEnds::AnyOpenLocked() const {
    return std::any_of(lines_.begin(), lines_.end(), [](const LineRun& run) { return run.open; });
}

bool RunEnds::EndAsked() const {
    std::lock_guard lock(mutex_);
    return exit_ != nullptr;
}

int RunEnds::ExitCode() const {
    std::lock_guard lock(mutex_);
    return ExitCodeLocked();
}

int RunEnds::ExitCodeLocked() const {
    const auto any = [this](RunResult result) {
        return std::any_of(lines_.begin(), lines_.end(),
                           [result](const LineRun& run) { return run.result == result; });
    };
    if (any(RunResult::Failed)) {
        return kExitJobFailed;
    }
    if (any(RunResult::Refused)) {
        return kExitStartRefused;
    }
    return any(RunResult::Passed) ? kExitUpgraded : kExitNothingRun;
}

int RunEnds::Watch(Watcher watcher) {
    std::lock_guard watching(watchMutex_);
    watchers_[nextWatcher_] = std::move(watcher);
    return nextWatcher_++;
}

void RunEnds::Unwatch(int watcher) {
    std::lock_guard watching(watchMutex_);
    watchers_.erase(watcher);
}

}  // namespace varnholt
