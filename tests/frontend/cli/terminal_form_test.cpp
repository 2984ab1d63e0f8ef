#include "frontend/cli/terminal_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <future>
#include <sstream>
#include <thread>
#include <vector>

#include "ui/form_description.h"

namespace varnholt {
namespace {

// Two lines' displays set from the form's own thread, as the view sets them.
void ShowTwoLines(TerminalForm& form) {
    form.Show();
    form.SetText(ControlsOfLine(0).diagPortText, "COM5");
    form.SetText(ControlsOfLine(1).diagPortText, "COM7");
    form.SetText(ControlsOfLine(1).phoneText, "M6246B-NORDVIK");
    form.SetBitmap(ControlsOfLine(1).statePicture, StateBitmap(LineState::Running));
    form.SetText(ControlsOfLine(1).statusText, "Backup NV ID = 550");
    form.SetProgressPosition(ControlsOfLine(1).progressBar, 50);
    form.SetText(ControlsOfLine(1).percentText, "50%");
}

TEST(TerminalFormTest, SeveralLinesShowARowEachWithTheirOwnProgressAndState) {
    UiLoop loop;
    std::ostringstream out;
    TerminalForm form(loop, out, ConsoleRedraw::None, 2);
    ShowTwoLines(form);
    const std::string shown = out.str();
    // Printed anew where nothing is redrawn: each row once for each change of its own.
    EXPECT_NE(shown.find("Line 1  COM5   [----------]               \n"), std::string::npos)
        << shown;
    EXPECT_NE(shown.find("Line 2  COM7   [#####-----] 50%  RUNNING  Backup NV ID = 550\n"),
              std::string::npos)
        << shown;
    const size_t first = shown.find("Line 1  COM5");
    EXPECT_EQ(shown.find("Line 1  COM5", first + 1), std::string::npos)
        << "line 1 has not changed since";
    EXPECT_EQ(shown.find("Current  Version"), std::string::npos);
}

TEST(TerminalFormTest, RowsRedrawnInPlaceGoBackToTheFirstRowFirst) {
    UiLoop loop;
    std::ostringstream out;
    TerminalForm form(loop, out, ConsoleRedraw::Escapes, 3);
    ShowTwoLines(form);
    out.str("");
    form.SetText(ControlsOfLine(2).percentText, "7%");
    const std::string shown = out.str();
    EXPECT_EQ(shown.rfind("\r\x1b[2A\x1b[J", 0), 0u) << shown;
    EXPECT_NE(shown.find("\nLine 3         [----------] 7%"), std::string::npos) << shown;
}

// What the terminal draws of the output: the escape sequences (ESC 7, ESC 8, and ESC [ with
// digits and semicolons, then a letter) taken out. By hand: GCC 12 warns inside <regex> at -O1.
std::string WithoutEscapes(const std::string& shown) {
    std::string text;
    for (size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] != '\x1b' || i + 1 == shown.size()) {
            text += shown[i];
        } else if (shown[i + 1] == '[') {
            i += 2;
            while (i < shown.size() &&
                   (std::isdigit(static_cast<unsigned char>(shown[i])) || shown[i] == ';')) {
                ++i;
            }
        } else {
            ++i;
        }
    }
    return text;
}

// Each line as the terminal shows it: what is drawn between carriage returns and line ends.
std::vector<std::string> DrawnLines(const std::string& shown) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : WithoutEscapes(shown)) {
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    lines.push_back(line);
    return lines;
}

// The columns of a line of ASCII and Swedish letters: one for each character.
size_t Width(const std::string& line) {
    return std::count_if(line.begin(), line.end(),
                         [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

struct WidthCase {
    const char* name;
    ConsoleRedraw redraw;
    int lines;
};

// A line wider than the terminal wraps, and redrawing it erases only its last row: every line is
// drawn within the width the terminal has at the time, also after it has changed. A terminal that
// takes no escape sequences gets none.
TEST(TerminalFormTest, WhatIsDrawnFitsTheTerminalsWidthAsItChanges) {
    const WidthCase cases[] = {{"one line", ConsoleRedraw::Escapes, 1},
                               {"one line, dumb terminal", ConsoleRedraw::CarriageReturn, 1},
                               {"rows", ConsoleRedraw::Escapes, 3},
                               {"rows, dumb terminal", ConsoleRedraw::CarriageReturn, 3}};
    for (const WidthCase& c : cases) {
        SCOPED_TRACE(c.name);
        UiLoop loop;
        std::ostringstream out;
        int columns = 80;
        TerminalForm form(loop, out, c.redraw, c.lines, [&] { return columns; });
        form.Show();
        out.str("");
        form.SetText(ControlsOfLine(0).phoneText, "M6246B-NORDVIK-1.0.0B10_20081230 Ä");
        form.SetText(ControlsOfLine(0).statusText,
                     "Skriver amss.mbn till modemet, block 1200 av 4000, det tar en stund");
        form.SetBitmap(ControlsOfLine(0).statePicture, StateBitmap(LineState::Running));
        form.SetEnabled(ControlsOfLine(0).startButton, true);
        for (const std::string& line : DrawnLines(out.str())) {
            EXPECT_LE(Width(line), 79u) << line;
        }
        columns = 40;
        out.str("");
        form.FollowConsoleWidth();
        form.SetText(ControlsOfLine(0).percentText, "55%");
        const std::string narrowed = out.str();
        EXPECT_NE(narrowed.find("55%"), std::string::npos) << narrowed;
        for (const std::string& line : DrawnLines(narrowed)) {
            EXPECT_LE(Width(line), 39u) << line;
        }
        EXPECT_EQ(narrowed.find('\x1b') != std::string::npos, c.redraw == ConsoleRedraw::Escapes)
            << narrowed;
    }
}

// A worker that waited for every text it shows would stall the upgrade behind a slow or stopped
// terminal; here the terminal's thread is held until the worker has shown its texts.
TEST(TerminalFormTest, AWorkerShowsItsTextsWithoutWaitingForTheTerminalAndInOrder) {
    UiLoop loop;
    std::ostringstream out;
    TerminalForm form(loop, out, ConsoleRedraw::None);
    form.Show();
    std::promise<void> shown;
    loop.Post([&] { shown.get_future().wait(); });
    std::thread worker([&] {
        form.PrintLine("Backup NV ID = 0");
        form.SetText(ControlsOfLine(0).percentText, "10%");
        form.PrintLine("Backup NV ID = 1");
        shown.set_value();
        loop.Invoke([&] { loop.Quit(0); });
    });
    loop.Run([] {});
    worker.join();
    const std::string printed = out.str();
    const size_t first = printed.find("Backup NV ID = 0\n");
    const size_t percent = printed.find("10%");
    const size_t second = printed.find("Backup NV ID = 1\n");
    ASSERT_NE(second, std::string::npos) << printed;
    EXPECT_LT(first, percent) << printed;
    EXPECT_LT(percent, second) << printed;
}

}  // namespace
}  // namespace varnholt
