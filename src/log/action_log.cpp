/*
 * Each status text goes two ways here: into the transcript of its line and on to the view. When a
 * run ends, the transcript is also written to the Logs folder, and only then does the view learn
 * that the run is over.
 */
#include "log/action_log.h"

#include "imageset/folder_operations.h"
#include "log/action_log_file.h"
#include "platform/utf8_path.h"

namespace varnholt {

ActionLog::ActionLog(LineReporter& view, const std::string& workingDirectory,
                     LocalTimeSource& localTime, DloadModeQuery linkInDloadMode)
    : view_(view),
      logFolder_(JoinPath(workingDirectory, "Logs")),
      localTime_(localTime),
      linkInDloadMode_(std::move(linkInDloadMode)) {}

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
    // The clock is read again here, so the file name can be a second later than the stamp of the
    // last entry.
    const LocalTime fileTime = localTime_.Now();
    // A folder that cannot be created shows as a file that cannot be created.
    EnsureDirectory(logFolder_);
    WriteActionLogFile(logFolder_, line, fileTime, transcripts_[line].Text());
    LogLine(line, text, true);
    view_.EndLineRun(line, outcome, linkInDloadMode_(line));
}

}  // namespace varnholt
