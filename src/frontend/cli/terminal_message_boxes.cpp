#include "frontend/cli/terminal_message_boxes.h"

#include <optional>

#include "platform/close_signals.h"
#include "ui/text_translations.h"

namespace varnholt {

namespace {

// Any line, even an empty one, confirms a plain box. A yes/no box needs exactly one of the listed
// letters; nullopt makes Ask repeat the question.
std::optional<BoxAnswer> AnswerOf(const std::string& line, BoxButtons buttons) {
    if (buttons != BoxButtons::YesNo) {
        return BoxAnswer::Ok;
    }
    if (line == "j" || line == "J" || line == "y" || line == "Y") {
        return BoxAnswer::Yes;
    }
    if (line == "n" || line == "N") {
        return BoxAnswer::No;
    }
    return std::nullopt;
}

}  // namespace

std::string BoxHeading(const std::string& text, const std::string& caption) {
    return "[" + caption + "] " + WithTranslation(text, TextLanguage::English, "\n    ");
}

TerminalMessageBoxes::TerminalMessageBoxes(UiLoop& loop, TerminalForm& form, LineInput& input,
                                           bool answerAutomatically, bool endsOnCloseRequest)
    : loop_(loop),
      form_(form),
      input_(input),
      answerAutomatically_(answerAutomatically),
      endsOnCloseRequest_(endsOnCloseRequest) {}

void TerminalMessageBoxes::StopAsking() {
    // Set before the wake-up, so that the waiting condition in Ask sees it when it is tested
    // again.
    stopped_ = true;
    loop_.Wake();
}

BoxAnswer TerminalMessageBoxes::Show(const std::string& text, const std::string& caption, BoxIcon,
                                     BoxButtons buttons) {
    BoxAnswer answer = BoxAnswer::Ok;
    loop_.Invoke([&] { answer = Ask(BoxHeading(text, caption), buttons); });
    return answer;
}

BoxAnswer TerminalMessageBoxes::Ask(const std::string& heading, BoxButtons buttons) {
    const bool yesNo = buttons == BoxButtons::YesNo;
    if (answerAutomatically_ || stopped_) {
        const BoxAnswer answer =
            !yesNo ? BoxAnswer::Ok : (answerAutomatically_ ? BoxAnswer::Yes : BoxAnswer::No);
        form_.OpenPrompt(heading, answer == BoxAnswer::Ok    ? "(answered: OK)"
                                  : answer == BoxAnswer::Yes ? "(answered: Yes)"
                                                             : "(answered: No)");
        form_.ClosePrompt();
        return answer;
    }
    for (;;) {
        form_.OpenPrompt(heading, yesNo ? "Ja/Nej (j/n)? " : "Tryck Enter (OK) ");
        std::optional<std::string> line;
        loop_.RunUntil([&] {
            line = input_.TryNext();
            return line.has_value() || input_.Ended() || stopped_ ||
                   (endsOnCloseRequest_ && CloseSignalPending());
        });
        form_.ClosePrompt();
        if (!line) {
            return yesNo ? BoxAnswer::No : BoxAnswer::Ok;  // nobody to answer: the careful answer
        }
        if (std::optional<BoxAnswer> answer = AnswerOf(*line, buttons)) {
            return *answer;
        }
    }
}

}  // namespace varnholt
