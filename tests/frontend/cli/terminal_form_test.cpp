#include "frontend/cli/terminal_form.h"

#include <gtest/gtest.h>

#include <future>
#include <sstream>
#include <thread>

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
    TerminalForm form(loop, out, false, 2);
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
    TerminalForm form(loop, out, true, 3);
    ShowTwoLines(form);
    out.str("");
    form.SetText(ControlsOfLine(2).percentText, "7%");
    const std::string shown = out.str();
    EXPECT_EQ(shown.rfind("\r\x1b[2A\x1b[J", 0), 0u) << shown;
    EXPECT_NE(shown.find("\nLine 3         [----------] 7%"), std::string::npos) << shown;
}

// A worker that waited for every text it shows would stall the upgrade behind a slow or stopped
// terminal; here the terminal's thread is held until the worker has shown its texts.
TEST(TerminalFormTest, AWorkerShowsItsTextsWithoutWaitingForTheTerminalAndInOrder) {
    UiLoop loop;
    std::ostringstream out;
    TerminalForm form(loop, out, false);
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
