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
// ActionLog files in the Logs folder under the working directory. Called on the line's job thread
// (not carried over to the view's thread), so that a long transcript is written without holding
// the window up; the status text and the end of the run go to the view as usual.
class ActionLog {
  public:
    using DloadModeQuery = std::function<bool(int line)>;

    ActionLog(LineReporter& view, const std::string& workingDirectory, LocalTimeSource& localTime,
              DloadModeQuery linkInDloadMode);

    // Appends an entry to the line's transcript and shows the text alone as its status text.
    void LogLine(int line, const std::string& text, bool stamped);
    // Logs the final text, writes the transcript to a new ActionLog file (which thus holds the
    // text once, while the transcript ends with it twice) and ends the line's run. Logging
    // failures are silent and change nothing else.
    void FinishLine(int line, const std::string& text, Outcome outcome);

    LineTranscript& Transcript(int line) { return transcripts_[line]; }

  private:
    LineReporter& view_;
    const std::string logFolder_;
    LocalTimeSource& localTime_;
    const DloadModeQuery linkInDloadMode_;
    std::array<LineTranscript, kLineCount> transcripts_;
};

}  // namespace varnholt
