#include "frontend/cli/terminal_form.h"

#include <algorithm>

#include "ui/form_description.h"

namespace varnholt {

namespace {

constexpr int kBarWidth = 30;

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
            failed_ = bitmap == StateBitmap(LineState::Failed);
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

void TerminalForm::Update(const std::function<void()>& change) {
    loop_.Invoke([&] {
        change();
        if (!instructionsShown_) {
            return;  // the window is shown once the view has set everything up
        }
        const std::string line = StatusLine();
        if (line == shown_) {
            return;
        }
        shown_ = line;
        if (redrawInPlace_) {
            out_ << "\r\x1b[2K" << line << std::flush;
            lineOpen_ = true;
        } else {
            out_ << line << "\n" << std::flush;
        }
    });
}

void TerminalForm::Show() {
    loop_.Invoke([&] {
        PrintInstructions();
        shown_.clear();
    });
    SetText(ControlsOfLine(0).phoneText, texts_[ControlsOfLine(0).phoneText]);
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
                       text(line0.percentText) + "  " + text(line0.statusText);
    if (StartEnabled()) {
        line += "  [START]";
    }
    return line;
}

}  // namespace varnholt
