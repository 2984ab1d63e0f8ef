#include "log/action_log.h"

#include "imageset/folder_operations.h"
#include "log/action_log_file.h"

namespace varnholt {

ActionLog::ActionLog(LineReporter& view, const std::string& logFolder, LocalTimeSource& localTime,
                     DloadModeQuery linkInDloadMode, Notice notice)
    : view_(view),
      logFolder_(logFolder),
      localTime_(localTime),
      linkInDloadMode_(std::move(linkInDloadMode)),
      notice_(std::move(notice)) {}

void ActionLog::LogLine(int line, const std::string& text, bool stamped) {
    LineTranscript& transcript = transcripts_[line];
    if (stamped)
        transcript.AppendStamped(localTime_.Now(), text);
    else
        transcript.Append(text);
    view_.ShowStatusText(line, text);
}

void ActionLog::FinishLine(int line, const std::string& text, Outcome outcome) {
    LogLine(line, text, true);
    const LocalTime fileTime = localTime_.Now();
    // A folder that cannot be created shows as a file that cannot be created.
    EnsureDirectory(logFolder_);
    const WrittenActionLog written =
        WriteActionLogFile(logFolder_, line, fileTime, transcripts_[line].Text());
    if (!written.error.empty() && notice_) {
        notice_("The ActionLog of line " + std::to_string(line + 1) + " is lost: " + written.path +
                " " + written.error);
    }
    view_.EndLineRun(line, outcome, linkInDloadMode_(line));
}

}  // namespace varnholt
