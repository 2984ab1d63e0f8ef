#pragma once

#include <array>
#include <functional>
#include <string>

#include "log/line_transcript.h"
#include "platform/local_time.h"
#include "worker/line_reporter.h"
#include "worker/line_state.h"

namespace varnholt {

// LogLine and FinishLine, to which the view delegates its own: the eight line transcripts and the
// ActionLog files in the log folder. Called on the line's job thread
// (not carried over to the view's thread), so that a long transcript is written without holding
// the window up; the status text and the end of the run go to the view as usual.
class ActionLog {
  public:
    using DloadModeQuery = std::function<bool(int line)>;
    using Notice = std::function<void(const std::string& text)>;

    // The log folder is created when missing, one level only. The notice (when given) hears of
    // each ActionLog that could not be written.
    ActionLog(LineReporter& view, const std::string& logFolder, LocalTimeSource& localTime,
              DloadModeQuery linkInDloadMode, Notice notice = {});

    // Appends an entry to the line's transcript and shows the text alone as its status text.
    void LogLine(int line, const std::string& text, bool stamped);
    // Logs the final text, writes the transcript to a new ActionLog file and ends the line's run.
    // A file that cannot be written is told to the notice and changes nothing else.
    void FinishLine(int line, const std::string& text, Outcome outcome);

    LineTranscript& Transcript(int line) { return transcripts_[line]; }

  private:
    LineReporter& view_;
    const std::string logFolder_;
    LocalTimeSource& localTime_;
    const DloadModeQuery linkInDloadMode_;
    const Notice notice_;
    std::array<LineTranscript, kLineCount> transcripts_;
};

}  // namespace varnholt
