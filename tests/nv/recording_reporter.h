/*
 * Stores the log lines, finishes, progress and states that a job reports in plain vectors, in the
 * order they arrive, and drops the other reports. The writers share one mutex because reports may
 * come from several threads; the vectors are public and read without it, so a test reads them once
 * the reporting threads are done.
 */
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "worker/line_reporter.h"

namespace varnholt {

// Keeps what a job reports, for the tests to look at.
class RecordingReporter : public LineReporter {
  public:
    struct Finish {
        int line;
        std::string text;
        Outcome outcome;
    };

    void LogLine(int line, const std::string& text, bool stamped) override {
        std::lock_guard lock(mutex_);
        logLines.push_back(text);
        lines.push_back(line);
        // Goes false at the first unstamped line and stays so; with no lines at all it is still
        // true.
        allStamped = allStamped && stamped;
    }
    void FinishLine(int line, const std::string& text, Outcome outcome) override {
        std::lock_guard lock(mutex_);
        finishes.push_back({line, text, outcome});
    }
    void ShowStatusText(int, const std::string&) override {}
    void ShowProgress(int, int percent) override {
        std::lock_guard lock(mutex_);
        progress.push_back(percent);
    }
    void SetLineState(int, LineState state) override {
        std::lock_guard lock(mutex_);
        states.push_back(state);
    }
    void ShowDiagPort(int) override {}
    void ShowPhoneText(int) override {}
    void EndLineRun(int, Outcome, bool) override {}

    size_t CountLogged(const std::string& text) const {
        size_t count = 0;
        for (const std::string& logged : logLines) {
            count += logged == text;
        }
        return count;
    }

    // logLines and lines grow together, so entry i of one belongs to entry i of the other.
    std::vector<std::string> logLines;
    std::vector<int> lines;
    bool allStamped = true;
    std::vector<Finish> finishes;
    std::vector<int> progress;
    std::vector<LineState> states;

  private:
    std::mutex mutex_;
};

}  // namespace varnholt
