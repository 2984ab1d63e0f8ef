#include "frontend/cli/repeated_close_confirmation.h"

#include "frontend/cli/terminal_message_boxes.h"

namespace varnholt {

namespace {

constexpr uint32_t kRepeatWithinMs = 3000;

}  // namespace

BoxAnswer RepeatedCloseConfirmation::Show(const std::string& text, const std::string& caption,
                                          BoxIcon, BoxButtons) {
    const uint32_t now = clock_.TickCount();
    if (refusedAt_ && now - *refusedAt_ <= kRepeatWithinMs) {
        refusedAt_.reset();
        form_.PrintLine("Stopping the running job, as asked twice.");
        return BoxAnswer::Yes;
    }
    refusedAt_ = now;
    form_.PrintLine(BoxHeading(text, caption));
    form_.PrintLine(
        "Refused: nobody can answer here. Press Ctrl-C again within 3 seconds to stop "
        "the running job anyway.");
    return BoxAnswer::No;
}

}  // namespace varnholt
