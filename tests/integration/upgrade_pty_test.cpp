#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "imageset/image_paths.h"
#include "nv/nv_backup_file.h"
#include "platform/posix/posix_registry.h"
#include "platform/posix/posix_serial_device.h"
#include "platform/posix/state_folder.h"
#include "platform/real_clock.h"
#include "platform/system_shared_file_access.h"
#include "support/fixed_local_time.h"
#include "support/recording_message_boxes.h"
#include "support/recording_reporter.h"
#include "support/small_image_set.h"
#include "support/temp_folder.h"
#include "upgrade/upgrade_action_log_view.h"
#include "upgrade/upgrade_job.h"
#include "worker/modem_control.h"
#include "worker/modem_ports.h"
#include "worker/workbench.h"

// POSIX leaves it to the program to declare this variable; it hands the test's own environment to
// the simulator.
extern char** environ;

namespace varnholt {
namespace {

using namespace std::chrono_literals;

// The simulator as its own process, publishing its ports in a state folder of the test's.
class SimulatorProcess {
  public:
    SimulatorProcess(const std::filesystem::path& state, const std::filesystem::path& images) {
        std::vector<std::string> args = {VARNHOLT_SIM_PROGRAM, "--state",       state.string(),
                                         "--images",           images.string(), "--renumber",
                                         "--restart-ms",       "1000"};
        // These pointers lead into the strings of args, so args must be complete before they are
        // taken and must live until posix_spawn returns. The list has to end with a null pointer.
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        started_ = posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) == 0;
    }

    // Stops the simulator when a failed ASSERT leaves the test early, so that no process outlives
    // it.
    ~SimulatorProcess() {
        if (started_) {
            Stop();
        }
    }

    bool Started() const { return started_; }

    // The exit status of a simulator asked to stop.
    int Stop() {
        // Cleared before the process is reaped, so that the destructor does not signal or wait for
        // the same pid a second time.
        started_ = false;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        // Gives -1 for a simulator that a signal killed, so 0 means that it took SIGTERM and ended
        // by itself.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t pid_ = 0;
    bool started_ = false;
};

// The whole upgrade of line 0 in real time, over the ports and the registry file that the
// simulator publishes, exactly as the tool sees a modem on Linux.
TEST(UpgradeOverPty, AFullUpgradeEndsWithTheSuccessBoxAndTheNewFirmware) {
    TempFolder temp;
    const auto state = temp.Path() / "state";
    const auto images = temp.Path() / "images";
    const auto nvDirectory = temp.Path() / "nv";
    std::filesystem::create_directories(state);
    std::filesystem::create_directories(nvDirectory);
    const SmallImageSet identity;
    WriteSmallImageSet(images, identity);
    SimulatorProcess simulator(state, images);
    ASSERT_TRUE(simulator.Started());

    RealClock clock;
    PosixRegistry registry(RegistryFilePath(state));
    PosixSerialDeviceFactory devices(state, clock);
    Workbench bench(clock, registry, devices, ServiceCode{});
    RecordingReporter recorder;
    recorder.AttachBench(bench);
    RecordingMessageBoxes boxes;
    FixedLocalTime localTime;
    ActionLogView view(recorder, clock, bench, (temp.Path() / "work").string(), localTime);
    bench.Attach(view, boxes);
    SystemSharedFileAccess files;
    NvBackupFileStore nvFiles(localTime);
    RecordingProcessExit processExit;
    const NvIdentityConfirmation refuse;
    UpgradeServices services{files,      nvFiles,     [] { return NvRestoreMode::RfAndImei; },
                             view.Log(), processExit, refuse};

    LineContext& line = bench.Line(0);
    RecordImagePaths(line.Record(), images.string());
    const std::string nv = nvDirectory.string();
    nv.copy(line.Record().nvDirectory, sizeof line.Record().nvDirectory - 1);
    NvBackupFilePath(nv, 0).copy(line.Record().nvBackupFilePath,
                                 sizeof line.Record().nvBackupFilePath - 1);
    // What the search thread does before START is enabled.
    bool found = false;
    for (int round = 0; round < 100 && !found; ++round) {
        found = FindModemPorts(line) && OpenDiagPort(line, line.DiagPort()) &&
                OpenAtPort(line, line.DataPort()) && ProbeModem(line);
        if (!found) {
            std::this_thread::sleep_for(100ms);
        }
    }
    ASSERT_TRUE(found);
    line.SetBusy(true);

    const auto started = std::chrono::steady_clock::now();
    RunUpgradeJob(line, services);
    const auto wall = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    std::cout << "full upgrade over pseudo-terminals: " << wall.count() << " ms of wall time\n";

    EXPECT_TRUE(view.finished_.empty()) << view.finished_.at(0).text;
    EXPECT_EQ(processExit.exits, std::vector<int>{0});
    ASSERT_EQ(boxes.ShownBoxes().size(), 1u);
    EXPECT_EQ(boxes.ShownBoxes()[0].caption, "Gratulerar");
    // The modem came back running the modem software it was given.
    EXPECT_EQ(line.PhoneText(), identity.buildId);
    EXPECT_EQ(std::filesystem::file_size(line.Record().nvBackupFilePath), kNvBackupFileSize);
    EXPECT_EQ(simulator.Stop(), 0);
}

}  // namespace
}  // namespace varnholt
