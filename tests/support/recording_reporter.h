#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "worker/line_reporter.h"

namespace varnholt {

class Workbench;

// Keeps every report in order. With a workbench attached it also does the worker's share of
// EndLineRun, and a shown phone text or DIAG port is recorded as it stood at that moment.
class RecordingReporter : public LineReporter {
  public:
    struct Call {
        std::string operation;  // the reporting operation's name
        int line;
        std::string text;  // the text given, or shown
        int value;         // percent, state, outcome or stamp flag
        bool operator==(const Call&) const = default;
    };

    void AttachBench(Workbench& bench) { bench_ = &bench; }

    void LogLine(int line, const std::string& text, bool stamped) override;
    void FinishLine(int line, const std::string& text, Outcome outcome) override;
    void ShowStatusText(int line, const std::string& text) override;
    void ShowProgress(int line, int percent) override;
    void SetLineState(int line, LineState state) override;
    void ShowDiagPort(int line) override;
    void ShowPhoneText(int line) override;
    void EndLineRun(int line, Outcome outcome, bool linkInDloadMode) override;

    std::vector<Call> Calls();
    // The calls of one operation, in order.
    std::vector<Call> Calls(const std::string& operation);

  private:
    void Record(Call call);

    std::mutex mutex_;
    std::vector<Call> calls_;
    Workbench* bench_ = nullptr;
};

}  // namespace varnholt
