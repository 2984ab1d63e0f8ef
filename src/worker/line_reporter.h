#pragma once

#include <string>

#include "worker/line_state.h"

namespace varnholt {

// Everything a job, a search thread or the log reports about a line. The view implements it;
// each call is carried out on the view's thread while the caller waits.
class LineReporter {
public:
    virtual ~LineReporter() = default;

    // Appends the text (time-stamped when asked) to the line's transcript and shows it.
    virtual void LogLine(int line, const std::string& text, bool stamped) = 0;
    // Logs the final text, writes the transcript to a new ActionLog file, ends the run.
    virtual void FinishLine(int line, const std::string& text, Outcome outcome) = 0;
    virtual void ShowStatusText(int line, const std::string& text) = 0;
    // 0 resets the bar to the range 0 to 100; otherwise the position, shown as "%d%%".
    virtual void ShowProgress(int line, int percent) = 0;
    virtual void SetLineState(int line, LineState state) = 0;
    virtual void ShowDiagPort(int line) = 0;
    virtual void ShowPhoneText(int line) = 0;
    // Sets the state picture by the outcome, resets the modem when the outcome asks for it,
    // frees the line and resumes its search thread.
    virtual void EndLineRun(int line, Outcome outcome, bool linkInDloadMode) = 0;
};

}  // namespace varnholt
