#include "frontend/cli/terminal_session.h"

#include "platform/close_signals.h"
#include "platform/console.h"
#include "ui/text_translations.h"

namespace varnholt {

TerminalSession::TerminalSession(Clock& clock, SessionOptions options)
    : clock_(clock),
      options_(options),
      form_(loop_, std::cout, ConsoleRedrawsInPlace(), options.lines),
      input_(std::cin, [this] { loop_.Wake(); }),
      boxes_(loop_, form_, input_, options.pressStart),
      question_(loop_, form_, input_, false),
      closeByRepeat_(clock, form_) {}

std::function<void(const std::string& text)> TerminalSession::Notices() {
    return [this](const std::string& text) { form_.PrintError(text); };
}

void TerminalSession::Exit(int exitCode, const std::string& reason) {
    if (!reason.empty()) {
        form_.PrintError(reason);
    }
    endedAtOnce_ = true;
    // A successful upgrade ends the process once every other line is idle; a line that failed
    // meanwhile still makes the run a failure.
    if (exitCode == kExitUpgraded && options_.lines > 1) {
        loop_.Invoke([&] { exitCode = CodeOfLastRun(); });
    }
    loop_.Quit(exitCode);
}

int TerminalSession::Run(Application& application) {
    for (int line = 0; options_.verbose && line < options_.lines; ++line) {
        const std::string prefix =
            options_.lines > 1 ? "Line " + std::to_string(line + 1) + ": " : std::string();
        application.View().Log().Transcript(line).Watch(
            [this, prefix](const std::string& entry, const std::string& text) {
                // The entry is the text behind its time stamp, if it has one.
                form_.PrintLine(prefix + entry.substr(0, entry.size() - text.size()) +
                                WithTranslation(text, TextLanguage::English));
            });
    }
    CatchCloseSignals();
    if (!application.View().InitialUpdate()) {
        return loop_.Run([] {});  // ended already: only what was posted still runs
    }
    form_.Show();
    return loop_.Run([&] { Idle(application); });
}

void TerminalSession::Idle(Application& application) {
    while (std::optional<CloseSignal> signal = TakeCloseSignal()) {
        TakeCloseRequest(application, *signal);
    }
    if (!loop_.Running()) {
        return;
    }
    const bool busy = application.Doc().Bench().AnyLineBusy();
    if (hungUp_ && !busy) {
        loop_.Quit(CodeOfLastRun());  // the job the hang-up let run has ended
        return;
    }
    if (options_.lines > 1) {
        PressEveryStart(application, input_.TryNext().has_value());
        return;
    }
    const bool pressed = input_.TryNext().has_value() || (options_.pressStart && !started_[0]);
    if (pressed && Startable(application, 0)) {
        PressStart(application, 0);
    } else if (options_.pressStart && started_[0] && !busy && !PassedUpgrade(0)) {
        const std::optional<LineState> state = form_.ShownLineState();
        if (state == LineState::Passed || state == LineState::Failed) {
            loop_.Quit(CodeOfLastRun());  // the scripted job has ended
        }
    }
}

bool TerminalSession::Startable(Application& application, int line) const {
    LineContext& context = application.Doc().Line(line);
    if (options_.startWithoutModem) {
        return !context.IsBusy();
    }
    // Only line 0's START follows the modem in the view; the others' are on while idle.
    return line == 0 ? form_.StartEnabled()
                     : form_.StartEnabled(line) && !context.IsBusy() &&
                           (context.GetPhoneState() == PhoneState::Answered ||
                            context.GetPhoneState() == PhoneState::NeedsRepair);
}

void TerminalSession::PressEveryStart(Application& application, bool pressed) {
    bool allEnded = true;
    for (int line = 0; line < options_.lines; ++line) {
        if ((pressed || (options_.pressStart && !started_[line])) && Startable(application, line)) {
            PressStart(application, line);
        }
        allEnded = allEnded && started_[line] && !application.Doc().Line(line).IsBusy() &&
                   form_.ShownLineState(line) != LineState::Running && !PassedUpgrade(line);
    }
    if (options_.pressStart && allEnded) {
        loop_.Quit(CodeOfLastRun());  // every scripted job has ended
    }
}

bool TerminalSession::PassedUpgrade(int line) const {
    return upgraded_[line] && form_.ShownLineState(line) == LineState::Passed;
}

void TerminalSession::PressStart(Application& application, int line) {
    started_[line] = true;
    upgraded_[line] = OperationToRun(application.Doc().Line(line)) == LineOperation::Upgrade;
    const std::string refusal = application.View().StartLine(line);
    if (!refusal.empty()) {
        const std::string prefix =
            options_.lines > 1 ? "Line " + std::to_string(line + 1) + ": " : std::string();
        form_.PrintLine(prefix +
                        "START was refused: " + WithTranslation(refusal, TextLanguage::English));
        if (options_.pressStart && options_.lines == 1) {
            loop_.Quit(kExitStartRefused);
        }
    }
}

void TerminalSession::TakeCloseRequest(Application& application, CloseSignal signal) {
    const bool busy = application.Doc().Bench().AnyLineBusy();
    if (signal == CloseSignal::Hangup) {
        // Nobody is left to answer a question or read the output: a running job goes on to its
        // end and its ActionLog, and the program closes after it.
        hungUp_ = true;
        boxes_.StopAsking();
        question_.StopAsking();
        if (!busy) {
            loop_.Quit(CodeOfLastRun());
        }
        return;
    }
    MessageBoxes& asker = InputIsTerminal() && !hungUp_
                              ? static_cast<MessageBoxes&>(question_)
                              : static_cast<MessageBoxes&>(closeByRepeat_);
    if (!application.CloseRequest(asker)) {
        return;
    }
    if (busy) {
        form_.PrintLine(
            "Closing: the running job stops at its next safe point, then its ActionLog "
            "is written.");
    }
    loop_.Quit(busy ? kExitJobStopped : CodeOfLastRun());
}

int TerminalSession::CodeOfLastRun() const {
    if (options_.lines == 1) {
        return CodeOfLine(0);
    }
    // The worst end of the lines that ran; a line still Running has ended by success.
    int code = kExitNothingRun;
    for (int line = 0; line < options_.lines; ++line) {
        if (!started_[line]) {
            continue;
        }
        const int ended = form_.ShownLineState(line) == LineState::Running ? int{kExitUpgraded}
                                                                           : CodeOfLine(line);
        code = code == kExitNothingRun ? ended : std::max(code, ended);
    }
    return code;
}

int TerminalSession::CodeOfLine(int line) const {
    switch (form_.ShownLineState(line).value_or(LineState::Running)) {
        case LineState::Passed:
            return kExitUpgraded;
        case LineState::Failed:
            return kExitJobFailed;
        case LineState::Ready:
            return kExitStartRefused;  // the last START was refused
        case LineState::Running:
            break;
    }
    return kExitNothingRun;
}

}  // namespace varnholt
