#pragma once

#include <ostream>

#include "frontend/cli/line_input.h"
#include "frontend/cli/terminal_form.h"
#include "frontend/cli/ui_loop.h"
#include "worker/message_boxes.h"

namespace varnholt {

// Message boxes as prompts. With automatic answers every box is answered OK or Yes at once.
class TerminalMessageBoxes : public MessageBoxes {
  public:
    TerminalMessageBoxes(UiLoop& loop, TerminalForm& form, LineInput& input, std::ostream& out,
                         bool answerAutomatically);
    BoxAnswer Show(const std::string& text, const std::string& caption, BoxIcon icon,
                   BoxButtons buttons) override;

  private:
    BoxAnswer Ask(BoxButtons buttons);

    UiLoop& loop_;
    TerminalForm& form_;
    LineInput& input_;
    std::ostream& out_;
    const bool answerAutomatically_;
};

}  // namespace varnholt
