#include "frontend/cli/terminal_session.h"

#include "platform/close_signals.h"
#include "platform/console.h"
#include "ui/text_translations.h"

namespace varnholt {

TerminalSession::TerminalSession(Clock& clock, SessionOptions options)
    : clock_(clock),
      options_(options),
      form_(loop_, std::cout, ConsoleRedrawsInPlace()),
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
    loop_.Quit(exitCode);
}

int TerminalSession::Run(Application& application) {
    if (options_.verbose) {
        application.View().Log().Transcript(0).Watch(
            [this](const std::string& entry, const std::string& text) {
                std::optional<std::string> english = TranslationOf(text, TextLanguage::English);
                form_.PrintLine(english ? entry + "  (" + *english + ")" : entry);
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
    const bool pressed = input_.TryNext().has_value() || (options_.pressStart && !started_);
    const bool startable =
        form_.StartEnabled() || (options_.startWithoutModem && !application.Doc().Line(0).IsBusy());
    if (pressed && startable) {
        PressStart(application);
    } else if (options_.pressStart && started_ && !busy) {
        const std::optional<LineState> state = form_.ShownLineState();
        if (state == LineState::Passed || state == LineState::Failed) {
            loop_.Quit(CodeOfLastRun());  // the scripted job has ended
        }
    }
}

void TerminalSession::PressStart(Application& application) {
    started_ = true;
    application.View().StartLine(0);
    if (form_.ShownLineState() == LineState::Ready) {
        form_.PrintLine("START was refused: the image set is incomplete or no modem answered.");
        if (options_.pressStart) {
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
    switch (form_.ShownLineState().value_or(LineState::Running)) {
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
