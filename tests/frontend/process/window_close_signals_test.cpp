// The window program as a process: a terminal that goes away leaves the window alone, and Ctrl-C
// in it closes the window as its close box does.
#include <gtest/gtest.h>
#include <signal.h>

#include <thread>

#include "faults/child_process.h"
#include "support/temp_folder.h"

namespace varnholt {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Whether the file came to exist within the time, looking every 50 ms.
bool WaitForFile(const fs::path& file, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!fs::exists(file)) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

TEST(WindowCloseSignalsTest, AHangUpLeavesTheWindowAndCtrlCClosesItAsItsCloseBox) {
    TempFolder folder;
    const fs::path output = folder.Path() / "output.txt";
    const fs::path imageSet = folder.Path() / "data/varnholt/HOLLINnewversion";
    ChildProcess program({VARNHOLT_TOOL_PROGRAM, "--simulate"},
                         {{"QT_QPA_PLATFORM", "offscreen"},
                          {"DISPLAY", ""},
                          {"WAYLAND_DISPLAY", ""},
                          {"VARNHOLT_STATE_DIR", (folder.Path() / "state").string()},
                          {"XDG_DATA_HOME", (folder.Path() / "data").string()}},
                         folder.Path(), output);
    ASSERT_TRUE(WaitForFile(imageSet / "amss.mbn", 60s)) << ReadWholeFile(output);

    program.Signal(SIGHUP);
    EXPECT_EQ(program.Wait(2s), -2) << "the window does not need the terminal";
    program.Signal(SIGINT);
    EXPECT_EQ(program.Wait(60s), 0) << ReadWholeFile(output);
    EXPECT_FALSE(fs::exists(imageSet / "amss.mbn"))
        << "closed the normal way, which removes the image set";
}

}  // namespace
}  // namespace varnholt
