#include "frontend/cli/terminal_session.h"

#include "frontend/cli/run_end_text.h"
#include "platform/close_signals.h"
#include "platform/console.h"
#include "ui/text_translations.h"

namespace varnholt {

namespace {

std::string LinePrefix(int lines, int line) {
    return lines > 1 ? "Line " + std::to_string(line + 1) + ": " : std::string();
}

}  // namespace

TerminalSession::TerminalSession(Clock& clock, SessionOptions options)
    : clock_(clock),
      options_(options),
      form_(loop_, std::cout, OutputRedraw(), options.lines, ConsoleColumns),
      input_(std::cin, [this] { loop_.Wake(); }),
      boxes_(loop_, form_, input_, options.pressStart, true),
      question_(loop_, form_, input_, false, false),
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
    for (int line = 0; options_.verbose && line < options_.lines; ++line) {
        const std::string prefix = LinePrefix(options_.lines, line);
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

void TerminalSession::TellRunEnd(Application& application, int line) {
    CVarnholtDoc& doc = application.Doc();
    const std::string text = RunEndText(doc.Line(line), doc.Bench().Line(0), doc.RestoreMode(),
                                        doc.Bench().Runs().LastResult(line) == RunResult::Passed,
                                        form_.StatusText(line));
    if (!text.empty()) {
        form_.PrintLine(LinePrefix(options_.lines, line) + text);
    }
}

void TerminalSession::Idle(Application& application) {
    while (std::optional<CloseSignal> signal = TakeCloseSignal()) {
        TakeCloseRequest(application, *signal);
    }
    if (!loop_.Running()) {
        return;
    }
    form_.FollowConsoleWidth();
    const RunEnds& runs = application.Doc().Bench().Runs();
    for (int line = 0; line < options_.lines; ++line) {
        if (runs.ClosedRuns(line) > toldRuns_[line]) {
            toldRuns_[line] = runs.ClosedRuns(line);
            TellRunEnd(application, line);
        }
    }
    if (hungUp_ && !application.Doc().Bench().AnyLineBusy() && !runs.AnyOpen() &&
        !runs.EndAsked()) {
        loop_.Quit(runs.ExitCode());  // the job the hang-up let run has ended
        return;
    }
    const bool pressed = input_.TryNext().has_value();
    for (int line = 0; line < options_.lines; ++line) {
        const bool press = pressed || (options_.pressStart && !started_[line]);
        if (press && Startable(application, line)) {
            PressStart(application, line);
        }
    }
    if (loop_.Running() && options_.pressStart && ScriptedRunsEnded(application)) {
        loop_.Quit(runs.ExitCode());  // every scripted job has ended
    }
}

bool TerminalSession::ScriptedRunsEnded(Application& application) const {
    const RunEnds& runs = application.Doc().Bench().Runs();
    for (int line = 0; line < options_.lines; ++line) {
        if (!started_[line] || runs.IsOpen(line)) {
            return false;
        }
    }
    return !runs.EndAsked();
}

bool TerminalSession::Startable(Application& application, int line) const {
    LineContext& context = application.Doc().Line(line);
    if (application.Doc().Bench().Runs().IsOpen(line)) {
        return false;
    }
    if (options_.startWithoutModem) {
        return !context.IsBusy();
    }
    // Only line 0's START follows the modem in the view; the others' are on while idle.
    return line == 0 ? form_.StartEnabled()
                     : form_.StartEnabled(line) && !context.IsBusy() &&
                           (context.GetPhoneState() == PhoneState::Answered ||
                            context.GetPhoneState() == PhoneState::NeedsRepair);
}

void TerminalSession::PressStart(Application& application, int line) {
    started_[line] = true;
    const std::string refusal = application.View().StartLine(line);
    if (!refusal.empty()) {
        form_.PrintLine(LinePrefix(options_.lines, line) +
                        "START was refused: " + WithTranslation(refusal, TextLanguage::English));
        if (options_.pressStart && options_.lines == 1) {
            loop_.Quit(kExitStartRefused);
        }
    }
}

void TerminalSession::TakeCloseRequest(Application& application, CloseSignal signal) {
    const bool busy = application.Doc().Bench().AnyLineBusy();
    const RunEnds& runs = application.Doc().Bench().Runs();
    if (signal == CloseSignal::Hangup) {
        // Nobody is left to answer a question or read the output: a running job goes on to its
        // end and its ActionLog, and the program closes after it.
        hungUp_ = true;
        boxes_.StopAsking();
        question_.StopAsking();
        if (!busy && !runs.AnyOpen() && !runs.EndAsked()) {
            loop_.Quit(runs.ExitCode());
        }
        return;
    }
    const bool ask = InputIsTerminal() && !hungUp_;
    MessageBoxes& asker =
        ask ? static_cast<MessageBoxes&>(question_) : static_cast<MessageBoxes&>(closeByRepeat_);
    const bool close = application.CloseRequest(asker);
    if (ask) {
        DropInterrupts();  // further requests made while the question was open are answered
    }
    if (!close) {
        return;
    }
    if (busy) {
        form_.PrintLine(
            "Closing: the running job stops at its next safe point, then its ActionLog is "
            "written. A modem stopped while its firmware was being written is left in download "
            "mode without working firmware, its NV items kept in the line's backup file: start "
            "Varnholt again and press START, which repairs the modem and writes its NV items "
            "back.");
    }
    loop_.Quit(busy ? kExitJobStopped : runs.ExitCode());
}

}  // namespace varnholt
