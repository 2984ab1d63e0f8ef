// The terminal program as a process: its exit codes and how it takes the signals of a terminal
// and of a system shutting it down. Each case takes the shortest way to its code, against the
// simulated modem inside the program, in folders of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "faults/child_process.h"
#include "platform/process_exit.h"
#include "support/temp_folder.h"

namespace varnholt {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kLimit = 120s;
constexpr const char* kModemFound = "[START]";

// One run of the program in its own state and data folders.
class ProgramRun {
  public:
    using Preparation = std::function<std::map<std::string, std::string>(const fs::path& folder)>;

    // The preparation readies the run's folder and gives settings of its own.
    ProgramRun(std::vector<std::string> arguments, std::map<std::string, std::string> env,
               const Preparation& prepare) {
        if (prepare) {
            env.merge(prepare(folder_.Path()));
        }
        env.try_emplace("VARNHOLT_STATE_DIR", (folder_.Path() / "state").string());
        env.try_emplace("XDG_DATA_HOME", (folder_.Path() / "data").string());
        arguments.insert(arguments.begin(), {VARNHOLT_TOOL_PROGRAM, "--terminal"});
        child_.emplace(std::move(arguments), env, folder_.Path(), Output());
    }

    ChildProcess& Child() { return *child_; }
    fs::path Output() const { return folder_.Path() / "output.txt"; }
    std::string Shown() const { return ReadWholeFile(Output()); }
    bool Shows(const std::string& text) { return WaitForText(Output(), text, kLimit); }
    const fs::path& Folder() const { return folder_.Path(); }

  private:
    TempFolder folder_;
    std::optional<ChildProcess> child_;
};

// A data folder whose NV backup paths fit the line records but whose install folder's image
// paths do not.
std::map<std::string, std::string> OverlongDataFolder(const fs::path& folder) {
    const std::string base = (folder / "d").string();
    return {{"XDG_DATA_HOME", base + std::string(225 - base.size(), 'd')}};
}

std::map<std::string, std::string> ImageCannotBeWritten(const fs::path& folder) {
    fs::create_directories(folder / "data" / "varnholt" / "HOLLINnewversion" / "amss.mbn" /
                           "inside");
    return {};
}

std::map<std::string, std::string> StateFolderIsAFile(const fs::path& folder) {
    std::ofstream(folder / "state") << "a file";
    return {};
}

// The registry files that the search reads at every round are FIFOs that nobody writes.
std::map<std::string, std::string> RegistryFilesAreFifos(const fs::path& folder) {
    fs::create_directories(folder / "state");
    for (const char* name : {"registry.reg", "usb-ports.reg"}) {
        mkfifo((folder / "state" / name).c_str(), 0600);
    }
    return {};
}

// A signal sent once the program shows a text; the next step waits for its own text.
struct SignalStep {
    const char* shown;
    int signal;
};

struct ExitCase {
    const char* name;
    std::vector<std::string> arguments;
    std::map<std::string, std::string> env;
    ProgramRun::Preparation prepare;
    std::vector<SignalStep> steps;
    int exitCode;
    const char* shown;
};

void PrintTo(const ExitCase& c, std::ostream* out) {
    *out << c.name;
}

class TerminalExitCodeTest : public testing::TestWithParam<ExitCase> {};

TEST_P(TerminalExitCodeTest, EndsWithItsCodeAndSaysWhy) {
    const ExitCase& c = GetParam();
    ProgramRun run(c.arguments, c.env, c.prepare);
    for (const SignalStep& step : c.steps) {
        ASSERT_TRUE(run.Shows(step.shown)) << run.Shown();
        run.Child().Signal(step.signal);
    }
    EXPECT_EQ(run.Child().Wait(kLimit), c.exitCode) << run.Shown();
    EXPECT_NE(run.Shown().find(c.shown), std::string::npos) << run.Shown();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalExitCodeTest,
    testing::Values(
        ExitCase{"BadSetting",
                 {"--simulate"},
                 {{"VARNHOLT_PACING", "slow"}},
                 {},
                 {},
                 kExitBadSetting,
                 "VARNHOLT_PACING"},
        ExitCase{
            "UnknownOption", {"--simulate", "--colour"}, {}, {}, {}, kExitBadSetting, "--colour"},
        ExitCase{"StateFolderIsAFile",
                 {"--simulate"},
                 {},
                 StateFolderIsAFile,
                 {},
                 kExitNotAlone,
                 "cannot create the single-instance lock"},
        ExitCase{"NoInstallFolder",
                 {"--simulate", "--yes"},
                 {},
                 OverlongDataFolder,
                 {},
                 kExitNoInstallFolder,
                 "HOLLINnewversion is too long for the image paths"},
        ExitCase{"StartRefused",
                 {"--simulate", "--yes"},
                 {},
                 ImageCannotBeWritten,
                 {},
                 kExitStartRefused,
                 "START was refused: amss.mbn in "},
        ExitCase{"NvRestoreWithoutBackupFails",
                 {"--simulate", "--yes", "--operation", "restore"},
                 {},
                 {},
                 {},
                 kExitJobFailed,
                 "Channel1.nvm was not found."},
        ExitCase{"NvBackupPasses",
                 {"--simulate", "--yes", "--verbose", "--operation", "backup"},
                 {},
                 {},
                 {},
                 kExitUpgraded,
                 "The NV backup succeeded"},
        // Without the transcript the end is said all the same, with the file.
        ExitCase{"NvBackupSaysItsFile",
                 {"--simulate", "--yes", "--operation", "backup"},
                 {},
                 {},
                 {},
                 kExitUpgraded,
                 "NV backup written to "},
        ExitCase{"NvRestoreWithoutBackupSaysSo",
                 {"--simulate", "--yes", "--operation", "restore"},
                 {},
                 {},
                 {},
                 kExitJobFailed,
                 "NV restore failed: 重载NV区参数失败"},
        ExitCase{"NvRestoreModeNoneWritesNothing",
                 {"--simulate", "--yes", "--operation", "restore", "--restore-mode", "none"},
                 {},
                 {},
                 {},
                 kExitUpgraded,
                 "no NV item was written back"},
        // Without a terminal nobody can answer the close question: a second Ctrl-C is the yes.
        // The NV backup has no point to stop at: the program ends once it has run out.
        ExitCase{"TwoInterruptsCloseWhileAJobRuns",
                 {"--simulate", "--yes", "--verbose", "--operation", "backup"},
                 {},
                 {},
                 {{"Backup NV ID = 22", SIGINT}, {"Press Ctrl-C again", SIGINT}},
                 kExitJobStopped,
                 "press START, which repairs the modem and writes its NV items back"},
        ExitCase{"TerminateWhileSearching",
                 {"--simulate"},
                 {},
                 {},
                 {{kModemFound, SIGTERM}},
                 kExitNothingRun,
                 "Simulated modem:"},
        ExitCase{"InterruptWhileSearching",
                 {"--simulate"},
                 {},
                 {},
                 {{kModemFound, SIGINT}},
                 kExitNothingRun,
                 "Simulated modem:"},
        ExitCase{"InterruptWhileTheRegistryFilesAreFifos",
                 {},
                 {},
                 RegistryFilesAreFifos,
                 {{"No Phone", SIGINT}},
                 kExitNothingRun,
                 "usb-ports.reg: a FIFO, not a regular file"},
        ExitCase{"HangupWhileSearching",
                 {"--simulate"},
                 {},
                 {},
                 {{kModemFound, SIGHUP}},
                 kExitNothingRun,
                 "Simulated modem:"},
        // Nobody is left to read or answer: the job runs to its end, and its code is the exit's.
        ExitCase{"HangupLetsTheJobEnd",
                 {"--simulate", "--yes", "--verbose", "--operation", "backup"},
                 {},
                 {},
                 {{"Backup NV ID = 22", SIGHUP}},
                 kExitUpgraded,
                 "The NV backup succeeded"}),
    [](const testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.name); });

// A second program on the same folders stops before it touches the first one's files.
TEST(TerminalInstanceTest, ASecondInstanceEndsWithItsCode) {
    TempFolder folder;
    const std::map<std::string, std::string> env = {
        {"VARNHOLT_STATE_DIR", (folder.Path() / "state").string()},
        {"XDG_DATA_HOME", (folder.Path() / "data").string()}};
    ChildProcess first({VARNHOLT_TOOL_PROGRAM, "--terminal", "--simulate"}, env, folder.Path(),
                       folder.Path() / "first.txt");
    ASSERT_TRUE(WaitForText(folder.Path() / "first.txt", kModemFound, kLimit));

    ChildProcess second({VARNHOLT_TOOL_PROGRAM, "--terminal", "--simulate", "--yes"}, env,
                        folder.Path(), folder.Path() / "second.txt");
    EXPECT_EQ(second.Wait(kLimit), kExitNotAlone);
    EXPECT_NE(ReadWholeFile(folder.Path() / "second.txt").find("Programmet körs redan"),
              std::string::npos);

    EXPECT_TRUE(fs::exists(folder.Path() / "data" / "varnholt" / "HOLLINnewversion" / "amss.mbn"))
        << "the second instance removed the first one's image set";
    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(kLimit), kExitNothingRun);
}

// The program on a terminal of its own: what it writes there, and keys typed on it.
class TerminalRun {
  public:
    explicit TerminalRun(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {VARNHOLT_TOOL_PROGRAM, "--terminal"});
        const std::string state = (folder_.Path() / "state").string();
        const std::string data = (folder_.Path() / "data").string();
        const std::string folder = folder_.Path().string();
        pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
        if (pid_ == 0) {
            setenv("VARNHOLT_STATE_DIR", state.c_str(), 1);
            setenv("XDG_DATA_HOME", data.c_str(), 1);
            if (chdir(folder.c_str()) != 0) {
                _exit(126);
            }
            std::vector<char*> args;
            for (std::string& argument : arguments) {
                args.push_back(argument.data());
            }
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
        fcntl(master_, F_SETFL, O_NONBLOCK);
    }
    ~TerminalRun() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(master_);
    }

    void Type(const std::string& keys) {
        [[maybe_unused]] const ssize_t written = write(master_, keys.data(), keys.size());
    }
    // Whether the terminal came to show the text since the last text waited for.
    bool Shows(const std::string& text) {
        const auto end = std::chrono::steady_clock::now() + kLimit;
        while (std::chrono::steady_clock::now() < end) {
            Drain();
            if (const size_t at = shown_.find(text, seen_); at != std::string::npos) {
                seen_ = at + text.size();
                return true;
            }
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    int Wait() {
        const auto end = std::chrono::steady_clock::now() + kLimit;
        while (std::chrono::steady_clock::now() < end) {
            Drain();
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(50ms);
        }
        return -2;
    }
    const std::string& Shown() const { return shown_; }

  private:
    void Drain() {
        char buffer[4096];
        for (ssize_t got; (got = read(master_, buffer, sizeof buffer)) > 0;) {
            shown_.append(buffer, static_cast<size_t>(got));
        }
    }

    TempFolder folder_;
    int master_ = -1;
    pid_t pid_ = -1;
    std::string shown_;
    size_t seen_ = 0;
};

// On a terminal Ctrl-C asks whether to close, --yes or not, and No lets the job go on to its end.
TEST(TerminalSignalTest, CtrlCOnATerminalAsksEvenWithYes) {
    TerminalRun run({"--simulate", "--yes", "--verbose", "--operation", "backup"});
    ASSERT_TRUE(run.Shows("Backup NV ID = 22")) << run.Shown();
    run.Type("\x03");  // the terminal's interrupt key
    ASSERT_TRUE(run.Shows("Ja/Nej (j/n)?")) << run.Shown();
    run.Type("n\r");
    EXPECT_TRUE(run.Shows("The NV backup succeeded")) << run.Shown();
    EXPECT_EQ(run.Wait(), kExitUpgraded) << run.Shown();
}

// A second Ctrl-C while the close question is open is answered by that question.
TEST(TerminalSignalTest, TwoInterruptsWhileTheQuestionIsOpenAskOnce) {
    TerminalRun run({"--simulate", "--yes", "--verbose", "--operation", "backup"});
    ASSERT_TRUE(run.Shows("Backup NV ID = 22")) << run.Shown();
    run.Type("\x03");
    ASSERT_TRUE(run.Shows("Ja/Nej (j/n)?")) << run.Shown();
    run.Type("\x03");
    std::this_thread::sleep_for(500ms);  // the UI loop takes signals every 200 ms
    run.Type("n\r");
    EXPECT_EQ(run.Wait(), kExitUpgraded) << run.Shown();
    const std::string& shown = run.Shown();
    const size_t first = shown.find("Ja/Nej (j/n)?");
    EXPECT_EQ(shown.find("Ja/Nej (j/n)?", first + 1), std::string::npos) << "asked twice:\n"
                                                                         << shown;
}

}  // namespace
}  // namespace varnholt
