// With a display the program hands its run to the window program beside it, with the same
// command line; without that program it says so and runs in the terminal.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>

#include "faults/child_process.h"
#include "platform/process_exit.h"
#include "support/temp_folder.h"

namespace varnholt {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class WindowHandOverTest : public testing::Test {
  protected:
    // The program copied into a folder of its own, since it looks for its window beside itself.
    WindowHandOverTest() {
        fs::create_directories(bin_);
        fs::copy_file(VARNHOLT_TOOL_PROGRAM, bin_ / "varnholt");
    }

    void PlaceWindowProgram() {
        std::ofstream(bin_ / "varnholt-window")
            << "#!/bin/sh\necho \"window program: $*\"\nexit 42\n";
        fs::permissions(bin_ / "varnholt-window", fs::perms::owner_all);
    }

    ChildProcess Start() {
        return ChildProcess({(bin_ / "varnholt").string(), "--simulate", "--lines", "2"},
                            {{"DISPLAY", ":97"},
                             {"VARNHOLT_STATE_DIR", (folder_.Path() / "state").string()},
                             {"XDG_DATA_HOME", (folder_.Path() / "data").string()}},
                            folder_.Path(), Output());
    }

    fs::path Output() const { return folder_.Path() / "output.txt"; }

    TempFolder folder_;
    const fs::path bin_ = folder_.Path() / "bin";
};

TEST_F(WindowHandOverTest, TheWindowProgramGetsTheCommandLineAndTheExitCode) {
    PlaceWindowProgram();
    ChildProcess program = Start();
    EXPECT_EQ(program.Wait(60s), 42) << ReadWholeFile(Output());
    EXPECT_EQ(ReadWholeFile(Output()), "window program: --simulate --lines 2\n");
}

TEST_F(WindowHandOverTest, WithoutTheWindowProgramTheTerminalRuns) {
    ChildProcess program = Start();
    EXPECT_TRUE(WaitForText(Output(), "Line 2", 60s)) << ReadWholeFile(Output());
    EXPECT_NE(ReadWholeFile(Output()).find("cannot start the window program " +
                                           (bin_ / "varnholt-window").string()),
              std::string::npos);
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(60s), kExitNothingRun) << ReadWholeFile(Output());
}

}  // namespace
}  // namespace varnholt
