#pragma once

#include <atomic>
#include <string>

#include "frontend/cli/line_input.h"
#include "frontend/cli/terminal_form.h"
#include "frontend/cli/ui_loop.h"
#include "worker/message_boxes.h"

namespace varnholt {

// Message boxes as prompts under the status line, with an English translation of a text given in
// Chinese. While a box waits for its answer, the UI loop goes on serving display calls, so jobs
// never wait for the operator. With automatic answers every box is answered OK or Yes at once;
// without anyone to answer (the input has ended, or the loop has) the careful answer is taken.
// A job's box also gives up waiting at a request to close, so that the program can end with the
// job's code rather than wait for Enter; the close question itself does not.
class TerminalMessageBoxes : public MessageBoxes {
  public:
    TerminalMessageBoxes(UiLoop& loop, TerminalForm& form, LineInput& input,
                         bool answerAutomatically, bool endsOnCloseRequest);
    BoxAnswer Show(const std::string& text, const std::string& caption, BoxIcon icon,
                   BoxButtons buttons) override;
    // The terminal has gone: from now on nobody can answer.
    void StopAsking();

  private:
    BoxAnswer Ask(const std::string& heading, BoxButtons buttons);

    UiLoop& loop_;
    TerminalForm& form_;
    LineInput& input_;
    const bool answerAutomatically_;
    const bool endsOnCloseRequest_;
    std::atomic<bool> stopped_{false};
};

// The box text with its caption, and the translation beside it when there is one.
std::string BoxHeading(const std::string& text, const std::string& caption);

}  // namespace varnholt
