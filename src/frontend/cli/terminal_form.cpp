#include "frontend/cli/terminal_form.h"

#include <algorithm>
#include <iostream>

#include "ui/form_description.h"

namespace varnholt {

namespace {

constexpr int kBarWidth = 30;
constexpr const char* kEraseLine = "\r\x1b[2K";
// Save the cursor, go to the start of the line above and erase it; restore afterwards.
constexpr const char* kToLineAbove =
    "\x1b"
    "7\x1b[1A\r\x1b[2K";
constexpr const char* kBackToCursor =
    "\x1b"
    "8";

std::optional<LineState> StateOfBitmap(int bitmap) {
    for (LineState state :
         {LineState::Ready, LineState::Running, LineState::Passed, LineState::Failed}) {
        if (StateBitmap(state) == bitmap) {
            return state;
        }
    }
    return std::nullopt;
}

}  // namespace

TerminalForm::TerminalForm(UiLoop& loop, std::ostream& out, bool redrawInPlace)
    : loop_(loop), out_(out), redrawInPlace_(redrawInPlace) {}

void TerminalForm::SetTitle(const std::string& title) {
    loop_.Invoke([&] { out_ << "== " << title << " ==\n" << std::flush; });
}

void TerminalForm::SetText(int control, const std::string& text) {
    Update([&] { texts_[control] = text; });
}

void TerminalForm::SetEnabled(int control, bool enabled) {
    Update([&] { enabled_[control] = enabled; });
}

void TerminalForm::SetProgressRange(int control, int low, int high) {
    Update([&] {
        if (control == ControlsOfLine(0).progressBar) {
            progressLow_ = low;
            progressHigh_ = high;
        }
    });
}

void TerminalForm::SetProgressPosition(int control, int position) {
    Update([&] {
        if (control == ControlsOfLine(0).progressBar) {
            progress_ = position;
        }
    });
}

bool TerminalForm::SetBitmap(int control, int bitmap) {
    Update([&] {
        if (control == ControlsOfLine(0).statePicture) {
            lineState_ = StateOfBitmap(bitmap);
        }
    });
    return true;
}

bool TerminalForm::StartEnabled() const {
    auto found = enabled_.find(ControlsOfLine(0).startButton);
    return found != enabled_.end() && found->second;
}

void TerminalForm::BreakLine() {
    if (lineOpen_) {
        out_ << "\n" << std::flush;
        lineOpen_ = false;
    }
}

void TerminalForm::Close() {
    loop_.Invoke([&] {
        BreakLine();
        closed_ = true;
    });
}

void TerminalForm::OpenPrompt(const std::string& heading, const std::string& prompt) {
    if (closed_) {
        return;
    }
    BreakLine();
    out_ << "\n" << heading << "\n";
    if (redrawInPlace_ && instructionsShown_) {
        shown_ = StatusLine();
        out_ << shown_ << "\n";
    }
    out_ << prompt << std::flush;
    promptOpen_ = true;
}

void TerminalForm::ClosePrompt() {
    if (closed_) {
        return;
    }
    promptOpen_ = false;
    out_ << "\n";
    shown_.clear();
    for (const std::string& line : heldLines_) {
        out_ << line << "\n";
    }
    heldLines_.clear();
    Redraw();
}

void TerminalForm::PrintLine(const std::string& text) {
    loop_.Invoke([&] {
        if (closed_) {
            return;
        }
        if (promptOpen_) {
            heldLines_.push_back(text);
            return;
        }
        Print(out_, text);
    });
}

void TerminalForm::PrintError(const std::string& text) {
    loop_.Invoke([&] { Print(std::cerr, "varnholt: " + text); });
}

void TerminalForm::Print(std::ostream& stream, const std::string& text) {
    if (lineOpen_) {
        out_ << kEraseLine << std::flush;
        lineOpen_ = false;
    }
    stream << text << "\n" << std::flush;
    if (redrawInPlace_) {
        shown_.clear();  // erased above: drawn again below the text
        Redraw();
    }
}

void TerminalForm::Update(const std::function<void()>& change) {
    loop_.Invoke([&] {
        change();
        Redraw();
    });
}

void TerminalForm::Redraw() {
    if (!instructionsShown_ || closed_) {
        return;  // the window is shown once the view has set everything up
    }
    const std::string line = StatusLine();
    if (line == shown_) {
        return;
    }
    shown_ = line;
    if (promptOpen_) {
        if (redrawInPlace_) {
            out_ << kToLineAbove << line << kBackToCursor << std::flush;
        }
        return;  // printed anew, it would land in the middle of the answer
    }
    if (redrawInPlace_) {
        out_ << kEraseLine << line << std::flush;
        lineOpen_ = true;
    } else {
        out_ << line << "\n" << std::flush;
    }
}

void TerminalForm::Show() {
    loop_.Invoke([&] {
        PrintInstructions();
        shown_.clear();
        Redraw();
    });
}

void TerminalForm::PrintInstructions() {
    for (const ControlDescription& control : VisibleControls()) {
        if (control.kind == ControlKind::Text && control.id >= 1174 && control.id <= 1185) {
            const bool heading = control.font == ControlFont::Heading;
            out_ << (heading ? "\n" : "  ") << texts_[control.id] << "\n";
        }
    }
    out_ << "\n" << std::flush;
    instructionsShown_ = true;
}

std::string TerminalForm::StatusLine() const {
    const LineControls& line0 = ControlsOfLine(0);
    auto text = [&](int control) {
        auto found = texts_.find(control);
        return found == texts_.end() ? std::string() : found->second;
    };
    const int span = std::max(1, progressHigh_ - progressLow_);
    const int filled = std::clamp((progress_ - progressLow_) * kBarWidth / span, 0, kBarWidth);
    std::string line = "Current  Version: " + text(line0.phoneText) + "  [" +
                       std::string(filled, '#') + std::string(kBarWidth - filled, '-') + "] " +
                       text(line0.percentText);
    if (StartEnabled()) {
        line += "  [START]";
    }
    return line;
}

}  // namespace varnholt
