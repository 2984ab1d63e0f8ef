#pragma once

#include <cstdint>
#include <optional>

#include "frontend/cli/terminal_form.h"
#include "platform/clock.h"
#include "worker/message_boxes.h"

namespace varnholt {

// The close question where nobody can type an answer (standard input is not a terminal): the
// first request is refused with a message, and a second one within three seconds counts as Yes.
class RepeatedCloseConfirmation : public MessageBoxes {
  public:
    RepeatedCloseConfirmation(Clock& clock, TerminalForm& form) : clock_(clock), form_(form) {}
    BoxAnswer Show(const std::string& text, const std::string& caption, BoxIcon icon,
                   BoxButtons buttons) override;

  private:
    Clock& clock_;
    TerminalForm& form_;
    std::optional<uint32_t> refusedAt_;
};

}  // namespace varnholt
