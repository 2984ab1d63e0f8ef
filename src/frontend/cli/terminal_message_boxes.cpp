#include "frontend/cli/terminal_message_boxes.h"

namespace varnholt {

TerminalMessageBoxes::TerminalMessageBoxes(UiLoop& loop, TerminalForm& form, LineInput& input,
                                           std::ostream& out, bool answerAutomatically)
    : loop_(loop),
      form_(form),
      input_(input),
      out_(out),
      answerAutomatically_(answerAutomatically) {}

BoxAnswer TerminalMessageBoxes::Show(const std::string& text, const std::string& caption, BoxIcon,
                                     BoxButtons buttons) {
    BoxAnswer answer = BoxAnswer::Ok;
    loop_.Invoke([&] {
        form_.BreakLine();
        out_ << "\n[" << caption << "] " << text << "\n";
        answer = Ask(buttons);
        out_ << "\n" << std::flush;
    });
    return answer;
}

BoxAnswer TerminalMessageBoxes::Ask(BoxButtons buttons) {
    const bool yesNo = buttons == BoxButtons::YesNo;
    if (answerAutomatically_) {
        out_ << (yesNo ? "(answered: Yes)" : "(answered: OK)");
        return yesNo ? BoxAnswer::Yes : BoxAnswer::Ok;
    }
    for (;;) {
        out_ << (yesNo ? "Ja/Nej (j/n)? " : "Tryck Enter (OK) ") << std::flush;
        std::optional<std::string> line = input_.Next();
        if (!line) {
            return yesNo ? BoxAnswer::No : BoxAnswer::Ok;  // no keyboard: the careful answer
        }
        if (!yesNo) {
            return BoxAnswer::Ok;
        }
        if (*line == "j" || *line == "J" || *line == "y" || *line == "Y") {
            return BoxAnswer::Yes;
        }
        if (*line == "n" || *line == "N") {
            return BoxAnswer::No;
        }
    }
}

}  // namespace varnholt
