/*
 * Turns each report into a Call record that tests can compare. Record appends under the mutex, and
 * Calls hands out copies, so reports may come from another thread. An attached workbench supplies
 * the values that some reports do not carry, and EndLineRun passes the end of a run on to it;
 * without one, defaults are recorded.
 */
#include "support/recording_reporter.h"

#include <utility>

#include "worker/workbench.h"

namespace varnholt {

void RecordingReporter::LogLine(int line, const std::string& text, bool stamped) {
    // The stamp flag is kept as 1 or 0 in the value field.
    Record({"LogLine", line, text, stamped});
}

void RecordingReporter::FinishLine(int line, const std::string& text, Outcome outcome) {
    Record({"FinishLine", line, text, static_cast<int>(outcome)});
    // The link mode is read before EndLineRun reaches the workbench; with none attached it counts
    // as not in Dload. One finish therefore leaves two records, "FinishLine" and then
    // "EndLineRun".
    const bool inDload = bench_ && bench_->Line(line).Link().Mode() == LinkMode::Dload;
    EndLineRun(line, outcome, inDload);
}

void RecordingReporter::ShowStatusText(int line, const std::string& text) {
    Record({"ShowStatusText", line, text, 0});
}

void RecordingReporter::ShowProgress(int line, int percent) {
    Record({"ShowProgress", line, "", percent});
}

void RecordingReporter::SetLineState(int line, LineState state) {
    Record({"SetLineState", line, "", static_cast<int>(state)});
}

void RecordingReporter::ShowDiagPort(int line) {
    // The report names only the line, so the port is read from the workbench now; a later change
    // does not alter the record.
    Record({"ShowDiagPort", line, "", bench_ ? bench_->Line(line).DiagPort() : 0});
}

void RecordingReporter::ShowPhoneText(int line) {
    Record({"ShowPhoneText", line, bench_ ? bench_->Line(line).PhoneText() : "",
            bench_ ? static_cast<int>(bench_->Line(line).GetPhoneState()) : 0});
}

void RecordingReporter::EndLineRun(int line, Outcome outcome, bool linkInDloadMode) {
    // The flag goes into the text field, since the value already holds the outcome.
    Record({"EndLineRun", line, linkInDloadMode ? "Dload" : "", static_cast<int>(outcome)});
    if (bench_) {
        // Record has released the mutex by now, so the workbench may report back to this object
        // without a deadlock.
        bench_->EndLineRun(line, outcome, linkInDloadMode);
    }
}

std::vector<RecordingReporter::Call> RecordingReporter::Calls() {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<RecordingReporter::Call> RecordingReporter::Calls(const std::string& operation) {
    std::lock_guard lock(mutex_);
    std::vector<Call> found;
    for (const Call& call : calls_) {
        if (call.operation == operation) {
            found.push_back(call);
        }
    }
    return found;
}

void RecordingReporter::Record(Call call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
}

}  // namespace varnholt
