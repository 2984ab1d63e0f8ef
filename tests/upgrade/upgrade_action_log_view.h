#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "log/action_log.h"
#include "platform/clock.h"
#include "platform/process_exit.h"
#include "support/recording_reporter.h"
#include "worker/workbench.h"

namespace varnholt {

// The view as the upgrade sees it: texts go through the real transcripts and ActionLog files,
// everything else to the recorder. Keeps each status text with the tick at which it was logged.
class ActionLogView : public LineReporter {
  public:
    struct Logged {
        uint32_t time;
        std::string text;
    };

    ActionLogView(RecordingReporter& recorder, Clock& clock, Workbench& bench,
                  const std::string& logFolder, LocalTimeSource& localTime)
        : recorder_(recorder),
          clock_(clock),
          log_(recorder, logFolder, localTime,
               [&bench](int line) { return bench.Line(line).Link().Mode() == LinkMode::Dload; }) {}

    void LogLine(int line, const std::string& text, bool stamped) override {
        {
            // Released before the calls below: an onLog hook that called Texts() or TimeOf() with
            // the mutex held would block itself, as std::mutex is not recursive.
            std::lock_guard lock(mutex_);
            logged_.push_back({clock_.TickCount(), text});
        }
        log_.LogLine(line, text, stamped);
        if (onLog) {
            onLog(text);
        }
    }
    void FinishLine(int line, const std::string& text, Outcome outcome) override {
        finished_.push_back({clock_.TickCount(), text, outcome});
        log_.FinishLine(line, text, outcome);
    }
    void ShowStatusText(int line, const std::string& text) override {
        recorder_.ShowStatusText(line, text);
    }
    void ShowProgress(int line, int percent) override { recorder_.ShowProgress(line, percent); }
    void SetLineState(int line, LineState state) override { recorder_.SetLineState(line, state); }
    void ShowDiagPort(int line) override { recorder_.ShowDiagPort(line); }
    void ShowPhoneText(int line) override { recorder_.ShowPhoneText(line); }
    void EndLineRun(int line, Outcome outcome, bool linkInDloadMode) override {
        recorder_.EndLineRun(line, outcome, linkInDloadMode);
    }

    ActionLog& Log() { return log_; }
    std::vector<Logged> LoggedTexts() {
        std::lock_guard lock(mutex_);
        return logged_;
    }
    std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (const Logged& entry : LoggedTexts()) {
            texts.push_back(entry.text);
        }
        return texts;
    }
    // The first time the text was logged; fails the test when it never was.
    uint32_t TimeOf(const std::string& text) {
        for (const Logged& entry : LoggedTexts()) {
            if (entry.text == text) {
                return entry.time;
            }
        }
        ADD_FAILURE() << "never logged: " << text;
        return 0;
    }

    struct Finished {
        uint32_t time;
        std::string text;
        Outcome outcome;
    };
    std::vector<Finished> finished_;
    // Called after each logged text, on the job's thread.
    std::function<void(const std::string&)> onLog;

  private:
    RecordingReporter& recorder_;
    Clock& clock_;
    ActionLog log_;
    std::mutex mutex_;
    std::vector<Logged> logged_;
};

class RecordingProcessExit : public ProcessExit {
  public:
    void Exit(int exitCode, const std::string&) override {
        exits.push_back(exitCode);
        // A promise takes one value and throws on the second, so later exits are kept in exits but
        // not signalled.
        if (exits.size() == 1) {
            exited_.set_value();
        }
    }
    // Waits, parked, until the process was ended.
    void Await(Clock& clock) {
        ParkedScope parked(clock);
        // get_future() throws when called twice on one promise, so Await() can be used once per
        // object.
        exited_.get_future().wait();
    }

    std::vector<int> exits;

  private:
    std::promise<void> exited_;
};

}  // namespace varnholt
