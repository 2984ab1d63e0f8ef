// With a display the program hands its run to the window program beside it, with the same
// command line; without that program, or when the display does not answer, it says so and runs in
// the terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <fstream>

#include "faults/child_process.h"
#include "platform/process_exit.h"
#include "support/temp_folder.h"

namespace varnholt {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Environment = std::map<std::string, std::string>;

// A socket that listens where a display server would, at a path or in the abstract namespace.
class ListeningSocket {
  public:
    ListeningSocket(const std::string& path, bool abstract) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const size_t offset = abstract ? 1 : 0;
        std::memcpy(address.sun_path + offset, path.data(), path.size());
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const auto length =
            static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
        listening_ = bind(fd_, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
                     listen(fd_, 4) == 0;
    }
    ~ListeningSocket() { close(fd_); }
    bool Listening() const { return listening_; }

  private:
    int fd_ = -1;
    bool listening_ = false;
};

// No display of the machine running the tests may leak into a case.
Environment WithoutDisplays(Environment environment) {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.emplace(name, "");
    }
    return environment;
}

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

    ChildProcess Start(const Environment& display) {
        Environment environment = WithoutDisplays(display);
        environment["VARNHOLT_STATE_DIR"] = (folder_.Path() / "state").string();
        environment["XDG_DATA_HOME"] = (folder_.Path() / "data").string();
        return ChildProcess({(bin_ / "varnholt").string(), "--simulate", "--lines", "2"},
                            environment, folder_.Path(), Output());
    }

    // The terminal face runs, having said why.
    void ExpectTerminal(ChildProcess& program, const std::string& why) {
        EXPECT_TRUE(WaitForText(Output(), "Line 2", 60s)) << ReadWholeFile(Output());
        EXPECT_NE(ReadWholeFile(Output()).find(why), std::string::npos) << ReadWholeFile(Output());
        program.Signal(SIGTERM);
        EXPECT_EQ(program.Wait(60s), kExitNothingRun) << ReadWholeFile(Output());
    }

    fs::path Output() const { return folder_.Path() / "output.txt"; }

    TempFolder folder_;
    const fs::path bin_ = folder_.Path() / "bin";
};

// The X server's socket of a display number from `first` on that no server of this machine holds;
// no display when none of a thousand numbers is free. The cases take numbers of their own, so that
// one running beside another never finds the other's server.
std::pair<std::string, std::unique_ptr<ListeningSocket>> FreeXDisplay(int first) {
    for (int number = first; number < first + 1000; ++number) {
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
        auto server = std::make_unique<ListeningSocket>(socket, true);
        if (server->Listening() && !fs::exists(socket)) {
            return {":" + std::to_string(number), std::move(server)};
        }
    }
    return {};
}

TEST_F(WindowHandOverTest, EveryDisplayThatAnswersGetsTheWindow) {
    PlaceWindowProgram();
    auto [xDisplay, xServer] = FreeXDisplay(4700);
    ASSERT_TRUE(xServer);
    const std::string wayland = (folder_.Path() / "wayland-0").string();
    const ListeningSocket waylandServer(wayland, false);
    ASSERT_TRUE(waylandServer.Listening());
    struct Case {
        const char* name;
        Environment display;
    };
    for (const Case& display : {
             Case{"an X display", {{"DISPLAY", xDisplay + ".0"}}},
             Case{"a Wayland display", {{"WAYLAND_DISPLAY", wayland}}},
             Case{"a Qt platform the user chose", {{"QT_QPA_PLATFORM", "offscreen"}}},
             Case{"another host's display", {{"DISPLAY", "192.0.2.1:10.0"}}},
         }) {
        SCOPED_TRACE(display.name);
        ChildProcess program = Start(display.display);
        EXPECT_EQ(program.Wait(60s), 42) << ReadWholeFile(Output());
        EXPECT_EQ(ReadWholeFile(Output()), "window program: --simulate --lines 2\n");
    }
}

TEST_F(WindowHandOverTest, WithoutTheWindowProgramTheTerminalRuns) {
    ChildProcess program = Start({{"QT_QPA_PLATFORM", "offscreen"}});
    ExpectTerminal(program,
                   "cannot start the window program " + (bin_ / "varnholt-window").string());
}

// A display gone with its session: Qt would abort at its start.
TEST_F(WindowHandOverTest, ADisplayThatDoesNotAnswerLeavesTheTerminalToRun) {
    PlaceWindowProgram();
    std::string gone;
    {
        auto [display, server] = FreeXDisplay(5700);
        ASSERT_TRUE(server);
        gone = display;
    }
    ChildProcess program = Start({{"DISPLAY", gone}});
    ExpectTerminal(program, "the display " + gone + " does not answer; running in the terminal");
}

}  // namespace
}  // namespace varnholt
