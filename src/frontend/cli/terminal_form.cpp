#include "frontend/cli/terminal_form.h"

#include <algorithm>
#include <iostream>
#include <utility>

#include "ui/form_description.h"

namespace varnholt {

namespace {

constexpr int kBarWidth = 30;
constexpr int kMinBarWidth = 10;
// Rows of several lines stay within the narrowest usual terminal: a row that wrapped would throw
// the redrawing off.
constexpr int kRowBarWidth = 10;
constexpr size_t kRowWidth = 79;
// Back to the first column, then erase the whole line, so that a shorter text leaves no rest of a
// longer one.
constexpr const char* kEraseLine = "\r\x1b[2K";
// Save the cursor, go to the start of the line above and erase it; restore afterwards.
constexpr const char* kToLineAbove =
    "\x1b"
    "7\x1b[1A\r\x1b[2K";
// Split into two literals because in a single one the 8 would be read as a further hex digit of
// the escape.
constexpr const char* kBackToCursor =
    "\x1b"
    "8";

// Searches the states for the one drawn with this bitmap; any other bitmap gives nullopt, which
// callers keep as "not set yet".
std::optional<LineState> StateOfBitmap(int bitmap) {
    for (LineState state :
         {LineState::Ready, LineState::Running, LineState::Passed, LineState::Failed}) {
        if (StateBitmap(state) == bitmap) {
            return state;
        }
    }
    return std::nullopt;
}

// An unset state shares the Ready case and is told apart there: it leaves the column blank.
const char* StateWord(std::optional<LineState> state) {
    switch (state.value_or(LineState::Ready)) {
        case LineState::Ready:
            return state ? "READY" : "";
        case LineState::Running:
            return "RUNNING";
        case LineState::Passed:
            return "PASS";
        case LineState::Failed:
            return "FAIL";
    }
    return "";
}

std::string Padded(std::string text, size_t width) {
    text.resize(std::max(text.size(), width), ' ');
    return text;
}

// The columns a character takes in a terminal: two for the wide East Asian ones.
size_t ColumnsOf(char32_t c) {
    const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
                      (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                      (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                      (c >= 0xFFE0 && c <= 0xFFE6);
    return wide ? 2 : 1;
}

// The UTF-8 character at `at` and its length in bytes.
char32_t Decode(const std::string& text, size_t at, size_t& length) {
    const auto lead = static_cast<unsigned char>(text[at]);
    length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    length = std::min(length, text.size() - at);
    char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (size_t i = 1; i < length; ++i) {
        c = (c << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    }
    return c;
}

size_t Columns(const std::string& text) {
    size_t columns = 0;
    for (size_t at = 0, length = 0; at < text.size(); at += length) {
        columns += ColumnsOf(Decode(text, at, length));
    }
    return columns;
}

// Cut to the width in columns, never inside a character.
std::string Cut(std::string text, size_t width) {
    size_t columns = 0;
    for (size_t at = 0, length = 0; at < text.size(); at += length) {
        columns += ColumnsOf(Decode(text, at, length));
        if (columns > width) {
            text.resize(at);
            break;
        }
    }
    return text;
}

// The control's line, for the controls whose display keeps a value per line.
template <typename Member>
std::optional<int> LineOfControl(int control, Member member) {
    for (int line = 0; line < kLineCount; ++line) {
        if (ControlsOfLine(line).*member == control) {
            return line;
        }
    }
    return std::nullopt;
}

}  // namespace

TerminalForm::TerminalForm(UiLoop& loop, std::ostream& out, ConsoleRedraw redraw, int lines,
                           std::function<int()> columns)
    : loop_(loop),
      out_(out),
      redrawInPlace_(redraw != ConsoleRedraw::None),
      escapes_(redraw == ConsoleRedraw::Escapes),
      columns_(std::move(columns)),
      lines_(lines) {}

size_t TerminalForm::LineColumns() const {
    const int columns = columns_ ? columns_() : 0;
    return columns > 1 ? static_cast<size_t>(columns - 1) : std::string::npos;
}

void TerminalForm::FollowConsoleWidth() {
    const int columns = columns_ ? columns_() : 0;
    if (columns != shownColumns_) {
        shownColumns_ = columns;
        Redraw();
    }
}

void TerminalForm::SetTitle(const std::string& title) {
    // Capturing by reference relies on Invoke returning only after the call has run.
    loop_.Invoke([&] { out_ << "== " << title << " ==\n" << std::flush; });
}

void TerminalForm::SetText(int control, const std::string& text) {
    // Captured by value, since the change may run after the caller's string is gone.
    Update([=, this] { texts_[control] = text; });
}

void TerminalForm::SetEnabled(int control, bool enabled) {
    Update([=, this] { enabled_[control] = enabled; });
}

void TerminalForm::SetProgressRange(int control, int low, int high) {
    Update([=, this] {
        // A control that is no line's progress bar changes nothing.
        if (auto line = LineOfControl(control, &LineControls::progressBar)) {
            progress_[*line].low = low;
            progress_[*line].high = high;
        }
    });
}

void TerminalForm::SetProgressPosition(int control, int position) {
    Update([=, this] {
        if (auto line = LineOfControl(control, &LineControls::progressBar)) {
            progress_[*line].position = position;
        }
    });
}

bool TerminalForm::SetBitmap(int control, int bitmap) {
    Update([=, this] {
        if (auto line = LineOfControl(control, &LineControls::statePicture)) {
            lineState_[*line] = StateOfBitmap(bitmap);
        }
    });
    return true;
}

bool TerminalForm::StartEnabled() const {
    return StartEnabled(0);
}

bool TerminalForm::StartEnabled(int line) const {
    // A button that was never set counts as disabled.
    auto found = enabled_.find(ControlsOfLine(line).startButton);
    return found != enabled_.end() && found->second;
}

std::string TerminalForm::StatusText(int line) const {
    return Text(ControlsOfLine(line).statusText);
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
    // The status is repeated between heading and prompt so that it is the line directly above the
    // cursor, where Redraw goes to rewrite it.
    if (redrawInPlace_ && instructionsShown_) {
        shown_ = Shown();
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
    // After an automatic answer nobody has typed a line end, so this one ends the prompt's line.
    out_ << "\n";
    // Forgetting what was shown makes the Redraw below draw even an unchanged status, after the
    // held lines and so beneath them.
    shown_.clear();
    for (const std::string& line : heldLines_) {
        out_ << line << "\n";
    }
    heldLines_.clear();
    Redraw();
}

void TerminalForm::PrintLine(const std::string& text) {
    loop_.InvokeWithoutWaiting([=, this] {
        // Tested when the call runs, not when it is posted: a line still queued when the form
        // closes is dropped.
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
    // Does not look at closed_, so a message still appears after the window is gone.
    loop_.Invoke([&] { Print(std::cerr, "varnholt: " + text); });
}

void TerminalForm::Print(std::ostream& stream, const std::string& text) {
    if (lineOpen_) {
        // Flushed before the text is written, because stream may be standard error on the same
        // terminal and would otherwise overtake the erasing.
        out_ << EraseShown() << std::flush;
        lineOpen_ = false;
    }
    stream << text << "\n" << std::flush;
    if (redrawInPlace_) {
        shown_.clear();  // erased above: drawn again below the text
        Redraw();
    }
}

// Change and redraw run in one call on the UI loop, so the kept values need no lock and no drawing
// sees half a change.
void TerminalForm::Update(std::function<void()> change) {
    loop_.InvokeWithoutWaiting([this, change = std::move(change)] {
        change();
        Redraw();
    });
}

void TerminalForm::Redraw() {
    if (!instructionsShown_ || closed_) {
        return;  // the window is shown once the view has set everything up
    }
    if (lines_ > 1 && !escapes_) {
        for (int line = 0; line < lines_; ++line) {
            const std::string row = Row(line);
            if (shownRows_.size() <= static_cast<size_t>(line) || shownRows_[line] != row) {
                shownRows_.resize(std::max<size_t>(shownRows_.size(), line + 1));
                shownRows_[line] = row;
                if (!promptOpen_) {
                    out_ << row << "\n" << std::flush;
                }
            }
        }
        return;
    }
    const std::string line = Shown();
    if (line == shown_) {
        return;
    }
    if (promptOpen_) {
        // The rows of several lines wait above the prompt until it closes.
        if (escapes_ && lines_ == 1) {
            shown_ = line;
            out_ << kToLineAbove << line << kBackToCursor << std::flush;
        }
        return;  // printed anew, it would land in the middle of the answer
    }
    const std::string erase = EraseShown();
    shown_ = line;
    if (redrawInPlace_) {
        out_ << erase << line << std::flush;
        lineOpen_ = true;
    } else {
        out_ << line << "\n" << std::flush;
    }
}

std::string TerminalForm::Shown() const {
    if (lines_ == 1) {
        return StatusLine();
    }
    std::string rows;
    for (int line = 0; line < lines_; ++line) {
        rows += (line == 0 ? "" : "\n") + Row(line);
    }
    // No line end follows the last row: the cursor stays on it, as EraseShown expects.
    return rows;
}

// From the end of the last row shown back to the start of the first, erasing them all.
std::string TerminalForm::EraseShown() const {
    if (!escapes_) {
        // Written over with blanks, no wider than the terminal is now.
        return "\r" + std::string(std::min(Columns(shown_), LineColumns()), ' ') + "\r";
    }
    if (lines_ == 1 || !lineOpen_) {
        return kEraseLine;
    }
    return "\r\x1b[" + std::to_string(lines_ - 1) + "A\x1b[J";
}

void TerminalForm::Show() {
    loop_.Invoke([&] {
        // Must come first: it sets instructionsShown_, without which Redraw returns at once.
        PrintInstructions();
        shown_.clear();
        Redraw();
    });
}

void TerminalForm::PrintInstructions() {
    for (const ControlDescription& control : VisibleControls()) {
        if (control.kind == ControlKind::Text && control.id >= 1174 && control.id <= 1185) {
            const bool heading = control.font == ControlFont::Heading;
            // A heading gets an empty line before it, other texts an indent of two. The texts must
            // have been set before Show, as they are printed just once here.
            out_ << (heading ? "\n" : "  ") << texts_[control.id] << "\n";
        }
    }
    out_ << "\n" << std::flush;
    instructionsShown_ = true;
}

std::string TerminalForm::Text(int control) const {
    auto found = texts_.find(control);
    return found == texts_.end() ? std::string() : found->second;
}

namespace {

std::string Bar(int low, int high, int position, int width) {
    // At least 1, so that an empty or reversed range cannot divide by zero.
    const int span = std::max(1, high - low);
    // Rounded down: position 50 in 0 to 200 at width 30 fills 50 * 30 / 200 = 7 places and leaves
    // 23. The clamp keeps a position outside the range from giving a negative length.
    const int filled = std::clamp((position - low) * width / span, 0, width);
    return "[" + std::string(filled, '#') + std::string(width - filled, '-') + "]";
}

}  // namespace

// Before a job the modem's version, from its start on what the job last reported.
std::string TerminalForm::Row(int line) const {
    const LineControls& controls = ControlsOfLine(line);
    const Progress& progress = progress_[line];
    const std::optional<LineState> state = lineState_[line];
    const bool ran = state && *state != LineState::Ready;
    std::string row = Padded("Line " + std::to_string(line + 1), 8) +
                      Padded(Text(controls.diagPortText), 7) +
                      Bar(progress.low, progress.high, progress.position, kRowBarWidth) + " " +
                      Padded(Text(controls.percentText), 5) + Padded(StateWord(state), 9) +
                      Text(ran ? controls.statusText : controls.phoneText);
    return Cut(row, std::min(kRowWidth, LineColumns()));
}

// In a narrow terminal the bar gives up its width first, then the version its end: the progress
// and START stay in sight.
std::string TerminalForm::StatusLine() const {
    const LineControls& line0 = ControlsOfLine(0);
    const Progress& progress = progress_[0];
    const std::string head = "Current  Version: " + Text(line0.phoneText);
    const std::string end = " " + Text(line0.percentText) + (StartEnabled() ? "  [START]" : "");
    const size_t width = LineColumns();
    const size_t others = Columns(head) + 2 + 2 + Columns(end);
    const int bar =
        width == std::string::npos || others + kBarWidth <= width
            ? kBarWidth
            : static_cast<int>(std::max<size_t>(kMinBarWidth, width > others ? width - others : 0));
    const std::string tail = Bar(progress.low, progress.high, progress.position, bar) + end;
    const size_t tailColumns = Columns(tail) + 2;
    return Cut(Cut(head, width > tailColumns ? width - tailColumns : 0) + "  " + tail, width);
}

}  // namespace varnholt
