#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "frontend/cli/ui_loop.h"
#include "platform/console.h"
#include "ui/form.h"
#include "worker/line_state.h"

namespace varnholt {

// The upgrade form in a terminal: the instructions once, then what the window shows of line 0
// (version, progress bar, percent, whether START can be pressed) as one line that is redrawn in
// place on a terminal and printed anew whenever it changes otherwise. Texts of controls that the
// window keeps hidden are kept but never shown. With several lines, one row per line instead
// (port, version, progress, state and status text), redrawn together; where nothing is redrawn,
// a row is printed anew when it changes. What is redrawn fits the terminal's width as it is at
// the time, so that no line wraps and leaves a stale row behind; a terminal that takes no escape
// sequences has its line written over with blanks, and rows of several lines printed anew.
class TerminalForm : public Form {
  public:
    // `columns` gives the terminal's width now, 0 when unknown.
    TerminalForm(UiLoop& loop, std::ostream& out, ConsoleRedraw redraw, int lines = 1,
                 std::function<int()> columns = {});

    void SetTitle(const std::string& title) override;
    void SetText(int control, const std::string& text) override;
    void SetEnabled(int control, bool enabled) override;
    void SetProgressRange(int control, int low, int high) override;
    void SetProgressPosition(int control, int position) override;
    bool SetBitmap(int control, int bitmap) override;

    // Shows the window: the instructions, then the status line from now on.
    void Show();
    // On the UI thread only, like the three below.
    bool StartEnabled() const;
    // Whether a line's start button is enabled.
    bool StartEnabled(int line) const;
    // What a line's state picture shows, once it has been set.
    std::optional<LineState> ShownLineState(int line = 0) const { return lineState_[line]; }
    // The line's last status text, whether or not the face shows it.
    std::string StatusText(int line) const;
    // Redraws what is shown when the terminal's width has changed; on the UI thread.
    void FollowConsoleWidth();
    // Ends the redrawn line, so that what follows starts on a line of its own.
    void BreakLine();
    // The window is gone: later calls change what is kept but print nothing.
    void Close();

    // A message box: its caption and text, the status line, and the prompt after which the
    // operator types the answer. While it is open the status line above the prompt is still
    // redrawn, leaving the cursor where the operator types.
    void OpenPrompt(const std::string& heading, const std::string& prompt);
    // The answer has been typed (its line end moved the cursor below the prompt).
    void ClosePrompt();
    // A line of its own above the status line (the transcript); held back while a prompt is open.
    void PrintLine(const std::string& text);
    // The same on standard error, after the program's name.
    void PrintError(const std::string& text);

  private:
    void Print(std::ostream& stream, const std::string& text);
    void Update(std::function<void()> change);
    void Redraw();
    void PrintInstructions();
    std::string StatusLine() const;
    std::string Row(int line) const;
    std::string Text(int control) const;
    // The rows now shown, as one text; the erasing of what was shown before.
    std::string Shown() const;
    std::string EraseShown() const;
    // The widest a line may be drawn: one column short of the terminal's width, where a
    // terminal would wrap the cursor.
    size_t LineColumns() const;

    struct Progress {
        int low = 0;
        int high = 100;
        int position = 0;
    };

    UiLoop& loop_;
    std::ostream& out_;
    const bool redrawInPlace_;
    const bool escapes_;
    const std::function<int()> columns_;
    int shownColumns_ = 0;
    const int lines_;
    std::map<int, std::string> texts_;
    std::map<int, bool> enabled_;
    std::array<Progress, kLineCount> progress_{};
    bool instructionsShown_ = false;
    bool lineOpen_ = false;
    bool promptOpen_ = false;
    bool closed_ = false;
    std::array<std::optional<LineState>, kLineCount> lineState_{};
    std::vector<std::string> heldLines_;
    std::string shown_;
    std::vector<std::string> shownRows_;
};

}  // namespace varnholt
