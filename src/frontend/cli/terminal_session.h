#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <iostream>

#include "frontend/cli/line_input.h"
#include "frontend/cli/repeated_close_confirmation.h"
#include "frontend/cli/terminal_form.h"
#include "frontend/cli/terminal_message_boxes.h"
#include "frontend/cli/ui_loop.h"
#include "platform/clock.h"
#include "platform/close_signals.h"
#include "platform/process_exit.h"
#include "ui/application.h"

namespace varnholt {

struct SessionOptions {
    bool pressStart = false;         // press START once a modem is found, answer the jobs' boxes
    bool verbose = false;            // print line 0's transcript as it grows
    bool startWithoutModem = false;  // START may be pressed whenever line 0 is free
    int lines = 1;                   // lines shown, and pressed by pressStart, from line 0 on
};

// The terminal's side of a run of the program: the UI loop with the form and message boxes, the
// keyboard for START, the close requests (Ctrl-C, a closed terminal) and the exit code.
class TerminalSession : public ProcessExit {
  public:
    TerminalSession(Clock& clock, SessionOptions options);

    Form& TheForm() { return form_; }
    MessageBoxes& Boxes() { return boxes_; }
    // Boxes that only the operator answers, never --yes: the close question and its like.
    MessageBoxes& Question() { return question_; }
    // Notices from any thread, printed on a line of their own.
    std::function<void(const std::string& text)> Notices();

    // From the view's initial update to the end; the exit code.
    int Run(Application& application);
    // Whether the process ends at once, without the view's clean-up, as after a successful
    // upgrade, a second instance and an install folder that cannot be made.
    bool EndsAtOnce() const { return endedAtOnce_; }
    // Once Run has returned: the window is gone, and what the caller prints follows on a line
    // of its own.
    void CloseWindow() { form_.Close(); }

    void Exit(int exitCode, const std::string& reason) override;

  private:
    void Idle(Application& application);
    void TakeCloseRequest(Application& application, CloseSignal signal);
    void PressStart(Application& application, int line);
    // Whether the line's START may be pressed now: Enter presses every START that can be
    // pressed, --yes each line's once.
    bool Startable(Application& application, int line) const;
    // Once a line's run has closed: how a backup or a restore ended and its file.
    void TellRunEnd(Application& application, int line);
    // With --yes: whether every line pressed has closed its run, and no passed upgrade is about
    // to end the process itself.
    bool ScriptedRunsEnded(Application& application) const;

    Clock& clock_;
    const SessionOptions options_;
    UiLoop loop_;
    TerminalForm form_;
    LineInput input_;
    TerminalMessageBoxes boxes_;
    TerminalMessageBoxes question_;
    RepeatedCloseConfirmation closeByRepeat_;
    std::array<bool, kLineCount> started_{};
    // The runs of each line whose end has been told.
    std::array<int, kLineCount> toldRuns_{};
    bool hungUp_ = false;
    std::atomic<bool> endedAtOnce_{false};
};

}  // namespace varnholt
