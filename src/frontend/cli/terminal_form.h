#pragma once

#include <functional>
#include <map>
#include <ostream>
#include <string>

#include "frontend/cli/ui_loop.h"
#include "ui/form.h"

namespace varnholt {

// The upgrade form in a terminal: the instructions once, then line 0's version, progress bar,
// percent and status as one line that is redrawn in place on a terminal and printed anew
// whenever it changes otherwise.
class TerminalForm : public Form {
  public:
    TerminalForm(UiLoop& loop, std::ostream& out, bool redrawInPlace);

    void SetTitle(const std::string& title) override;
    void SetText(int control, const std::string& text) override;
    void SetEnabled(int control, bool enabled) override;
    void SetProgressRange(int control, int low, int high) override;
    void SetProgressPosition(int control, int position) override;
    bool SetBitmap(int control, int bitmap) override;

    // Shows the window: the instructions, then the status line from now on.
    void Show();
    // On the UI thread only.
    bool StartEnabled() const;
    // Whether line 0's state picture shows FAIL.
    bool LineFailed() const { return failed_; }
    // Ends the redrawn line, so that what follows starts on a line of its own.
    void BreakLine();

  private:
    void Update(const std::function<void()>& change);
    void PrintInstructions();
    std::string StatusLine() const;

    UiLoop& loop_;
    std::ostream& out_;
    const bool redrawInPlace_;
    std::map<int, std::string> texts_;
    std::map<int, bool> enabled_;
    int progressLow_ = 0;
    int progressHigh_ = 100;
    int progress_ = 0;
    bool instructionsShown_ = false;
    bool lineOpen_ = false;
    bool failed_ = false;
    std::string shown_;
};

}  // namespace varnholt
