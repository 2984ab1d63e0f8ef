// The tool and the simulated modem as separate processes over pseudo-terminals, in real time,
// each case in folders of its own: processes killed at the worst moments, a modem that dies, an
// NV folder that cannot take the backup. After each: no backup lost, the next run works, and the
// service code never shows.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <string_view>
#include <thread>

#include "child_process.h"
#include "nv/nv_item_record.h"
#include "platform/process_exit.h"
#include "support/temp_folder.h"

namespace varnholt {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kServiceCode = "123456";
constexpr const char* kFound = "[START]";
constexpr const char* kFactoryBuildId = "M6246B-NORDVIK-1.0.0B06";
constexpr const char* kSuccess = "Uppdatering klar!";
constexpr const char* kRepaired = "Reparation klar!";
constexpr const char* kNeedsRepair = "Modemet behöver repareras";
constexpr const char* kErrorBox = "Fel i nedladdningsprocessen. Var god, försök igen!";
constexpr auto kUpgradeLimit = 400s;

std::vector<uint8_t> EarlierBackup() {
    std::vector<uint8_t> bytes(kNvBackupFileSize);
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    }
    return bytes;
}

std::vector<uint8_t> ReadBytes(const fs::path& file) {
    const std::string text = ReadWholeFile(file);
    return std::vector<uint8_t>(text.begin(), text.end());
}

void WriteBytes(const fs::path& file, const std::vector<uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Items whose status or data differ between two backup files of the same length.
std::vector<uint16_t> DifferingItems(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    std::vector<uint16_t> differing;
    for (size_t at = 0; at + kNvRecordSize <= std::min(a.size(), b.size()); at += kNvRecordSize) {
        if (!std::equal(a.begin() + at, a.begin() + at + kNvRecordSize, b.begin() + at)) {
            differing.push_back(static_cast<uint16_t>(a[at] | (a[at + 1] << 8)));
        }
    }
    return differing;
}

size_t CountEntries(const fs::path& folder) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), {}));
}

// One case's folders, the simulator and the tool.
class FaultRig {
  public:
    FaultRig() {
        for (const fs::path& folder : {state_, NvFolder(), work_}) {
            fs::create_directories(folder);
        }
    }
    ~FaultRig() {
        tool_.reset();
        sim_.reset();
        for (; mounts_ > 0; --mounts_) {
            umount2(NvFolder().c_str(), MNT_DETACH);
        }
        std::error_code ignored;  // so that the folder can be removed
        fs::permissions(NvFolder(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }

    fs::path NvFolder() const { return temp_.Path() / "data" / "varnholt"; }
    fs::path NvFile() const { return NvFolder() / "Channel1.nvm"; }
    fs::path LogFolder() const { return state_ / "Logs"; }
    fs::path ToolOutput() const { return temp_.Path() / ("tool" + std::to_string(runs_) + ".txt"); }
    ChildProcess& Tool() { return *tool_; }

    void StartSim(std::vector<std::string> faults = {}) {
        std::vector<std::string> argv = {
            VARNHOLT_SIM_PROGRAM, "--state",        state_.string(), "--renumber",
            "--restart-ms",       "1000",           "--spc",         kServiceCode,
            "--report",           Report().string()};
        for (const std::string& fault : faults) {
            argv.insert(argv.end(), {"--fault", fault});
        }
        sim_.emplace(argv, std::map<std::string, std::string>{}, temp_.Path(),
                     temp_.Path() / ("sim" + std::to_string(++sims_) + ".txt"));
    }
    // A power cut: the modem keeps what its memory held.
    void KillSim() { sim_.reset(); }
    // Stopped as asked, so that it writes its report; its exit code.
    int StopSim() {
        sim_->Signal(SIGTERM);
        const int code = sim_->Wait(30s);
        sim_.reset();
        return code;
    }
    fs::path Report() const { return temp_.Path() / "report.txt"; }
    // The folder the simulator keeps its modem's memory in.
    fs::path ModemMemory() const { return state_ / "modems" / "1"; }

    // With pressStart the tool is told to press START itself and to end after the job; without,
    // the test presses it through the terminal. `operation` is the job, the upgrade by default.
    void StartTool(bool pressStart, const std::string& operation = "") {
        ++runs_;
        answeredBoxes_ = 0;
        // The steps the cases wait for are transcript lines, which the terminal shows with
        // --verbose.
        std::vector<std::string> argv = {VARNHOLT_TOOL_PROGRAM, "--terminal", "--verbose"};
        if (pressStart) {
            argv.push_back("--yes");
        }
        if (!operation.empty()) {
            argv.insert(argv.end(), {"--operation", operation});
        }
        tool_.emplace(
            argv,
            std::map<std::string, std::string>{{"VARNHOLT_STATE_DIR", state_.string()},
                                               {"XDG_DATA_HOME", (temp_.Path() / "data").string()},
                                               {"VARNHOLT_SPC", kServiceCode}},
            work_, ToolOutput());
    }
    bool ToolShows(const std::string& text, std::chrono::seconds limit = kUpgradeLimit) {
        return WaitForText(ToolOutput(), text, limit);
    }
    // Waits for the text as an operator would: every message box on the way gets its Enter.
    bool ToolShowsAnsweringBoxes(const std::string& text, std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            const std::string output = ReadWholeFile(ToolOutput());
            size_t boxes = 0;
            for (size_t at = output.find(kBoxPrompt); at != std::string::npos;
                 at = output.find(kBoxPrompt, at + 1)) {
                ++boxes;
            }
            for (; answeredBoxes_ < boxes; ++answeredBoxes_) {
                tool_->Type("");
            }
            if (output.find(text) != std::string::npos) {
                return true;
            }
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    // A whole job run by a tool of its own, to its exit code.
    int Run(const std::string& operation = "", std::chrono::seconds limit = kUpgradeLimit) {
        StartTool(true, operation);
        return tool_->Wait(limit);
    }

    // A tmpfs of its own as the NV folder; false where the machine does not allow mounting.
    bool MountNvFolder(const std::string& options) {
        return Mounted(mount("tmpfs", NvFolder().c_str(), "tmpfs", 0, options.c_str()));
    }
    // The folder turned read-only under the running tool. A remount of the folder's own file
    // system is refused while the tool holds its lock file there open for writing; a bind mount
    // of the folder on itself is a new mount that nothing has open yet, and every later path
    // lookup goes through it. Without the right to mount, the folder's mode bits do it, which
    // binds every user but root.
    bool MakeNvFolderReadOnly() {
        const fs::path folder = NvFolder();
        if (Mounted(mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr))) {
            return mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                         nullptr) == 0;
        }
        if (geteuid() == 0) {
            return false;
        }
        fs::permissions(NvFolder(),
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        return true;
    }

    // Every file the case wrote: outputs of both programs, ActionLogs, backups. Not the
    // simulator's report, whose request times in milliseconds can spell the code by chance.
    std::string EverythingWritten() const {
        std::string all;
        for (const auto& entry : fs::recursive_directory_iterator(temp_.Path())) {
            if (entry.is_regular_file() && entry.path() != Report()) {
                all += ReadWholeFile(entry.path());
            }
        }
        return all;
    }
    // The end of every output and the ActionLogs, for a case that failed.
    std::string Diagnostics() const {
        std::string text = "==> NV folder:";
        for (const auto& entry : fs::directory_iterator(NvFolder())) {
            text += " " + entry.path().filename().string();
        }
        text += "\n";
        for (const auto& entry : fs::recursive_directory_iterator(temp_.Path())) {
            const std::string name = entry.path().filename().string();
            if (entry.is_regular_file() && (name.ends_with(".txt"))) {
                const std::string content = ReadWholeFile(entry.path());
                text += "==> " + entry.path().string() + "\n" +
                        content.substr(content.size() > 3000 ? content.size() - 3000 : 0) + "\n";
            }
        }
        return text;
    }
    // Text of the ActionLogs written so far.
    std::string ActionLogs() const {
        std::string all;
        if (fs::is_directory(LogFolder())) {
            for (const auto& entry : fs::directory_iterator(LogFolder())) {
                all += ReadWholeFile(entry.path());
            }
        }
        return all;
    }
    // The dated copies of earlier backups and the temporary files of unfinished ones.
    std::vector<fs::path> NvFilesMatching(
        const std::function<bool(const std::string&)>& matches) const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(NvFolder())) {
            if (matches(entry.path().filename().string())) {
                found.push_back(entry.path());
            }
        }
        return found;
    }
    bool HasDatedCopyOf(const std::vector<uint8_t>& bytes) const {
        const auto copies = NvFilesMatching([](const std::string& name) {
            return name.size() > std::string_view("Channel1-.nvm").size() &&
                   name.starts_with("Channel1-") && name.ends_with(".nvm");
        });
        return std::any_of(copies.begin(), copies.end(),
                           [&](const fs::path& copy) { return ReadBytes(copy) == bytes; });
    }
    std::vector<fs::path> TemporaryFiles() const {
        return NvFilesMatching(
            [](const std::string& name) { return name.find(".tmp") != std::string::npos; });
    }

  private:
    TempFolder temp_;
    fs::path state_ = temp_.Path() / "state";
    fs::path work_ = temp_.Path() / "work";
    std::optional<ChildProcess> sim_;
    std::optional<ChildProcess> tool_;
    static constexpr const char* kBoxPrompt = "Tryck Enter (OK)";
    size_t answeredBoxes_ = 0;
    int runs_ = 0;
    int sims_ = 0;
    int mounts_ = 0;

    bool Mounted(int result) {
        mounts_ += result == 0;
        return result == 0;
    }
};

class FaultMatrix : public testing::Test {
  protected:
    void TearDown() override {
        if (HasFailure()) {
            std::cout << rig_.Diagnostics();
        }
        EXPECT_EQ(rig_.EverythingWritten().find(kServiceCode), std::string::npos)
            << "the service code appears in what the case wrote";
    }
    // A backup from an earlier run in the NV folder, before the tool starts.
    std::vector<uint8_t> SeedEarlierBackup() {
        std::vector<uint8_t> earlier = EarlierBackup();
        WriteBytes(rig_.NvFile(), earlier);
        return earlier;
    }
    // The next run after a fault upgrades the modem; it leaves a complete backup and no
    // temporary file.
    void ExpectNextRunWorks(std::chrono::seconds limit = kUpgradeLimit) {
        EXPECT_EQ(rig_.Run("", limit), 0);
        EXPECT_TRUE(rig_.ToolShows(kSuccess, 1s));
        EXPECT_EQ(fs::file_size(rig_.NvFile()), kNvBackupFileSize);
        EXPECT_TRUE(rig_.TemporaryFiles().empty());
    }

    FaultRig rig_;
};

TEST_F(FaultMatrix, ToolKilledDuringTheBackupReadsKeepsTheEarlierBackup) {
    const std::vector<uint8_t> earlier = SeedEarlierBackup();
    rig_.StartSim();
    rig_.StartTool(true);
    ASSERT_TRUE(rig_.ToolShows("Backup NV ID = 2055"));
    rig_.Tool().Kill();
    EXPECT_EQ(ReadBytes(rig_.NvFile()), earlier);

    // What a kill between the temporary file's write and its rename leaves behind, and what an
    // earlier version left under its one temporary name.
    WriteBytes(rig_.NvFolder() / "Channel1.nvm.5c1e0d2a9b3f4e61.tmp",
               std::vector<uint8_t>(5000, 0xEE));
    WriteBytes(rig_.NvFolder() / "Channel1.nvm.tmp", std::vector<uint8_t>(5000, 0xEE));
    ExpectNextRunWorks();
    EXPECT_NE(ReadBytes(rig_.NvFile()), earlier);
    EXPECT_TRUE(rig_.HasDatedCopyOf(earlier));
}

TEST_F(FaultMatrix, ToolKilledDuringTheFlashLeavesTheNewCompleteBackup) {
    const std::vector<uint8_t> earlier = SeedEarlierBackup();
    rig_.StartSim();
    rig_.StartTool(true);
    ASSERT_TRUE(rig_.ToolShows("Download software..."));
    rig_.Tool().Kill();
    const std::vector<uint8_t> backup = ReadBytes(rig_.NvFile());
    EXPECT_EQ(backup.size(), kNvBackupFileSize);
    EXPECT_NE(backup, earlier);
    EXPECT_TRUE(rig_.HasDatedCopyOf(earlier));
    EXPECT_TRUE(rig_.TemporaryFiles().empty());

    // Cut off writing its modem software, the modem comes back from a power cycle in its boot
    // loader's download mode: the next run repairs it with the backup taken before the flash.
    rig_.KillSim();
    rig_.StartSim();
    EXPECT_EQ(rig_.Run(), 0);
    EXPECT_TRUE(rig_.ToolShows(kRepaired, 1s));
    EXPECT_EQ(ReadBytes(rig_.NvFile()), backup);
    EXPECT_TRUE(rig_.TemporaryFiles().empty());
}

TEST_F(FaultMatrix, ToolKilledDuringTheRestoreRestoresEveryItemInTheNextRun) {
    rig_.StartSim();
    rig_.StartTool(true);
    // Late in the restore, so that the next backup reads fewer erased items three times each.
    ASSERT_TRUE(rig_.ToolShows("Restore NV items ID = 4871 ..."));
    const std::vector<uint8_t> backup = ReadBytes(rig_.NvFile());
    rig_.Tool().Kill();
    EXPECT_EQ(backup.size(), kNvBackupFileSize);
    EXPECT_EQ(ReadBytes(rig_.NvFile()), backup);
    EXPECT_TRUE(rig_.TemporaryFiles().empty());

    // The modem runs the new firmware with the items after the cut erased. The next run reads
    // the journal: no backup of the erased items, only the restore of this one.
    ExpectNextRunWorks(kUpgradeLimit + 120s);
    EXPECT_TRUE(rig_.ToolShows("was cut off during its NV restore", 1s));
    EXPECT_EQ(ReadBytes(rig_.NvFile()), backup);
    // What the modem holds now, read back by a backup job.
    ASSERT_EQ(rig_.Run("backup", 120s), 0);
    EXPECT_EQ(DifferingItems(ReadBytes(rig_.NvFile()), backup), std::vector<uint16_t>{});
}

TEST_F(FaultMatrix, ModemDyingDuringTheFlashFailsTheJobAndIsFoundAgain) {
    const std::vector<uint8_t> earlier = SeedEarlierBackup();
    rig_.StartSim();
    rig_.StartTool(false);
    ASSERT_TRUE(rig_.ToolShows(kFound, 30s));
    // Descriptors and threads of the tool, the fewest seen over two seconds: threads that come
    // and go for a moment (a port probe, the terminal's reader) are not the tool's standing ones.
    const auto census = [&] {
        const fs::path proc = fs::path("/proc") / std::to_string(rig_.Tool().Pid());
        std::pair<size_t, size_t> fewest{SIZE_MAX, SIZE_MAX};
        for (int sample = 0; sample < 20; ++sample) {
            fewest.first = std::min(fewest.first, CountEntries(proc / "fd"));
            fewest.second = std::min(fewest.second, CountEntries(proc / "task"));
            std::this_thread::sleep_for(100ms);
        }
        return fewest;
    };
    const auto before = census();
    rig_.Tool().Type("");
    ASSERT_TRUE(rig_.ToolShows("Download software..."));
    rig_.KillSim();

    ASSERT_TRUE(rig_.ToolShowsAnsweringBoxes(kErrorBox, 300s));
    const size_t failedAt = ReadWholeFile(rig_.ToolOutput()).size();
    EXPECT_NE(rig_.ActionLogs().find("Download software..."), std::string::npos);
    EXPECT_EQ(fs::file_size(rig_.NvFile()), kNvBackupFileSize);
    EXPECT_TRUE(rig_.HasDatedCopyOf(earlier));

    ASSERT_TRUE(WaitForTextAfter(rig_.ToolOutput(), failedAt, "No Phone", 60s));
    const size_t lostAt = ReadWholeFile(rig_.ToolOutput()).size();
    // It comes back as the cut left its flash, with no firmware to boot.
    rig_.StartSim();
    ASSERT_TRUE(WaitForTextAfter(rig_.ToolOutput(), lostAt, kNeedsRepair, 60s));
    // Once the search thread has its port again: the descriptors of before the job but the AT
    // port's, which a modem in download mode does not have, and the same threads but the re-plug
    // thread, which ends for good when the first job starts.
    std::this_thread::sleep_for(3s);
    const auto after = census();
    EXPECT_EQ(after.first, before.first - 1);
    EXPECT_EQ(after.second, before.second - 1);
    rig_.Tool().Signal(SIGTERM);
    EXPECT_EQ(rig_.Tool().Wait(30s), kExitJobFailed) << "the exit code of the failed job";
}

TEST_F(FaultMatrix, ModemDyingDuringTheBackupFailsItAndKeepsTheEarlierOne) {
    const std::vector<uint8_t> earlier = SeedEarlierBackup();
    rig_.StartSim();
    rig_.StartTool(false);
    ASSERT_TRUE(rig_.ToolShows(kFound, 30s));
    rig_.Tool().Type("");
    ASSERT_TRUE(rig_.ToolShows("Backup NV ID = 2055"));
    rig_.KillSim();

    ASSERT_TRUE(rig_.ToolShowsAnsweringBoxes(kErrorBox, 300s));
    const size_t failedAt = ReadWholeFile(rig_.ToolOutput()).size();
    EXPECT_EQ(ReadBytes(rig_.NvFile()), earlier);
    EXPECT_TRUE(rig_.TemporaryFiles().empty());
    EXPECT_NE(rig_.ActionLogs().find("Backup NV ID = 2055"), std::string::npos);
    EXPECT_EQ(rig_.ActionLogs().find("Download armprg.bin"), std::string::npos)
        << "nothing was flashed";

    rig_.StartSim();
    EXPECT_TRUE(WaitForTextAfter(rig_.ToolOutput(), failedAt, kFactoryBuildId, 60s));
    rig_.Tool().Signal(SIGTERM);
    EXPECT_EQ(rig_.Tool().Wait(30s), kExitJobFailed) << "the exit code of the failed job";
}

struct FolderFault {
    const char* name;
    const char* tmpfsOptions;  // the NV folder on a tmpfs of its own with these, or not
    // Makes the NV folder unfit for the backup once the tool has started.
    bool (*spoil)(FaultRig&);
};

void PrintTo(const FolderFault& fault, std::ostream* os) {
    *os << fault.name;
}

class NvFolderFault : public FaultMatrix, public testing::WithParamInterface<FolderFault> {};

TEST_P(NvFolderFault, TheBackupFailsCleanlyAndTheEarlierOneStays) {
    if (GetParam().tmpfsOptions != nullptr && !rig_.MountNvFolder(GetParam().tmpfsOptions)) {
        GTEST_SKIP() << "this machine does not allow mounting a tmpfs";
    }
    const std::vector<uint8_t> earlier = SeedEarlierBackup();
    rig_.StartSim();
    rig_.StartTool(false);
    ASSERT_TRUE(rig_.ToolShows(kFound, 30s));
    if (!GetParam().spoil(rig_)) {
        GTEST_SKIP() << "the NV folder could not be " << GetParam().name << " while the tool runs";
    }
    rig_.Tool().Type("");
    ASSERT_TRUE(rig_.ToolShowsAnsweringBoxes(kErrorBox, 200s));
    EXPECT_EQ(ReadBytes(rig_.NvFile()), earlier);
    const std::string log = rig_.ActionLogs();
    EXPECT_NE(log.find(rig_.NvFile().filename().string()), std::string::npos)
        << "the log names the file";
    EXPECT_EQ(log.find("Download software..."), std::string::npos)
        << "nothing is flashed without a backup";
    rig_.Tool().Signal(SIGTERM);
    EXPECT_EQ(rig_.Tool().Wait(30s), kExitJobFailed) << "the exit code of the failed job";
}

INSTANTIATE_TEST_SUITE_P(
    Folders, NvFolderFault,
    testing::Values(FolderFault{"ReadOnly", nullptr,
                                [](FaultRig& rig) { return rig.MakeNvFolderReadOnly(); }},
                    FolderFault{"Full", "size=16m",
                                [](FaultRig& rig) {
                                    std::ofstream filler(rig.NvFolder() / "filler",
                                                         std::ios::binary);
                                    const std::vector<char> block(65536, 0);
                                    while (filler.write(block.data(), block.size())) {
                                    }
                                    return true;
                                }}),
    [](const testing::TestParamInfo<FolderFault>& info) { return info.param.name; });

// The recoverability matrix: an upgrade cut at each of its phases, or failed by the modem, and
// then ONE plain run, which must bring the modem back whole: every image equal to its file and
// every NV item as the modem was made, by the simulator's own report.
enum class Cut {
    Tool,   // the tool killed; the modem runs on
    Power,  // the modem's power cut, and the tool's with it; the modem comes back on its memory
    None,   // the modem fails the upgrade by itself, through its faults
};

// What tells that the upgrade reached the phase: a line of the tool's transcript, or what the
// modem keeps in its memory folder, which a transcript line only announces.
using ModemReached = bool (*)(const fs::path& memory);

struct CutCase {
    const char* name;
    Cut cut;
    const char* transcript = nullptr;  // the line to wait for, or nothing
    ModemReached modem = nullptr;      // the modem's state to wait for, or nothing
    const char* fault = nullptr;       // the modem's fault, for Cut::None
};

void PrintTo(const CutCase& cutCase, std::ostream* os) {
    *os << cutCase.name;
}

bool FileSizeAtLeast(const fs::path& file, uintmax_t size) {
    std::error_code error;
    const uintmax_t have = fs::file_size(file, error);
    return !error && have >= size;
}

// An image of this type open, with at least so many bytes in the flash.
bool ImageOpen(const fs::path& memory, int type, uintmax_t size) {
    return ReadWholeFile(memory / "memory.txt").find("\nopen " + std::to_string(type) + " ") !=
               std::string::npos &&
           FileSizeAtLeast(memory / "open-image", size);
}

bool NvErased(const fs::path& memory) {
    std::error_code error;
    return fs::file_size(memory / "nv", error) == std::string_view("VHSIMNV1").size() && !error;
}
bool PartitionWritten(const fs::path& memory) {
    return fs::exists(memory / "flash" / "partition.mbn");
}
bool SmallImageHalfWritten(const fs::path& memory) {
    return ImageOpen(memory, 3, 20 * 1024);  // qcsbl.mbn, 45 KB
}
bool ModemSoftwareHalfWritten(const fs::path& memory) {
    return ImageOpen(memory, 5, 160 * 1024);  // amss.mbn, 320 KB
}

constexpr const char* kImageFiles[] = {
    "partition.mbn", "qcsblhd_cfgdata.mbn", "qcsbl.mbn", "oemsblhd.mbn",
    "oemsbl.mbn",    "amsshd.mbn",          "amss.mbn",  "efs.mbn"};

// The line of the simulator's report that begins so; empty when there is none.
std::string ReportLine(const std::string& report, const std::string& begin) {
    const size_t at = report.find("\n" + begin);
    return at == std::string::npos ? "" : report.substr(at + 1, report.find('\n', at + 1) - at - 1);
}

void ExpectEveryImageWhole(const std::string& report) {
    for (const char* file : kImageFiles) {
        const std::string line = ReportLine(report, "flashed " + std::string(file) + " ");
        EXPECT_TRUE(line.ends_with(" closed matches"))
            << file << ": " << (line.empty() ? "never flashed" : line);
    }
}

class Recoverability : public FaultMatrix, public testing::WithParamInterface<CutCase> {
  protected:
    bool Reached(const CutCase& cutCase) {
        if (cutCase.transcript && !rig_.ToolShows(cutCase.transcript)) {
            return false;
        }
        const auto end = std::chrono::steady_clock::now() + kUpgradeLimit;
        while (cutCase.modem && !cutCase.modem(rig_.ModemMemory())) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }
};

TEST_P(Recoverability, OnePlainRunBringsTheModemBackWhole) {
    const CutCase& cutCase = GetParam();
    const auto start = std::chrono::steady_clock::now();
    rig_.StartSim(cutCase.fault ? std::vector<std::string>{cutCase.fault}
                                : std::vector<std::string>{});
    rig_.StartTool(true);
    if (cutCase.cut == Cut::None) {
        // The fault hits this run only: the modem comes back on its memory without it. A run that
        // ended in success must have left every image whole already.
        const int code = rig_.Tool().Wait(kUpgradeLimit);
        EXPECT_NE(code, -2) << "the faulted upgrade ended";
        ASSERT_EQ(rig_.StopSim(), 0);
        if (code == 0) {
            ExpectEveryImageWhole(ReadWholeFile(rig_.Report()));
        }
        rig_.StartSim();
    } else {
        ASSERT_TRUE(Reached(cutCase)) << "the upgrade never reached the phase";
        if (cutCase.cut == Cut::Power) {
            rig_.KillSim();
        }
        rig_.Tool().Kill();
    }
    if (cutCase.cut == Cut::Power) {
        rig_.StartSim();
    }
    const auto rerun = std::chrono::steady_clock::now();
    EXPECT_EQ(rig_.Run("", kUpgradeLimit + 120s), 0) << "the plain run after the cut";
    const auto end = std::chrono::steady_clock::now();
    ASSERT_EQ(rig_.StopSim(), 0);

    const std::string report = ReadWholeFile(rig_.Report());
    ExpectEveryImageWhole(report);
    EXPECT_EQ(report.find("\nnv changed "), std::string::npos)
        << "NV items that differ from the modem's own:\n"
        << report.substr(0, report.find("\nrequest "));
    using Seconds = std::chrono::duration<double>;
    std::cout << "case " << cutCase.name << ": cut after " << Seconds(rerun - start).count()
              << " s, the plain run took " << Seconds(end - rerun).count() << " s" << std::endl;
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, Recoverability,
    testing::Values(
        CutCase{"ToolKilledEarlyInTheBackup", Cut::Tool, "Backup NV ID = 90"},
        CutCase{"ToolKilledLateInTheBackup", Cut::Tool, "Backup NV ID = 4871"},
        CutCase{"ToolKilledSwitchingToDownloadMode", Cut::Tool, "switch to DownLoad mode..."},
        CutCase{"ToolKilledLoadingTheProgrammer", Cut::Tool, "Download armprg.bin..."},
        CutCase{"ToolKilledAfterTheProgrammersGreeting", Cut::Tool, "Erase EFS..."},
        CutCase{"ToolKilledAfterTheEfsErase", Cut::Tool, "Erase EFS...", NvErased},
        CutCase{"ToolKilledAfterThePartitionTable", Cut::Tool, nullptr, PartitionWritten},
        CutCase{"ToolKilledInASmallImage", Cut::Tool, nullptr, SmallImageHalfWritten},
        CutCase{"ToolKilledInTheModemSoftware", Cut::Tool, nullptr, ModemSoftwareHalfWritten},
        CutCase{"ToolKilledInThePostFlashRestart", Cut::Tool, "Restarting..."},
        CutCase{"ToolKilledBetweenRestartAndRestore", Cut::Tool, "Reset success..."},
        CutCase{"ToolKilledEarlyInTheRestore", Cut::Tool, "Restore NV items ID = 90 ..."},
        CutCase{"ToolKilledLateInTheRestore", Cut::Tool, "Restore NV items ID = 4871 ..."},
        CutCase{"ToolKilledAfterTheRestore", Cut::Tool, "Close down mode ..."},
        CutCase{"PowerCutSwitchingToDownloadMode", Cut::Power, "switch to DownLoad mode..."},
        CutCase{"PowerCutAfterTheEfsErase", Cut::Power, "Erase EFS...", NvErased},
        CutCase{"PowerCutInTheModemSoftware", Cut::Power, nullptr, ModemSoftwareHalfWritten},
        CutCase{"PowerCutInThePostFlashRestart", Cut::Power, "Restarting..."},
        CutCase{"PowerCutLateInTheRestore", Cut::Power, "Restore NV items ID = 4871 ..."},
        CutCase{.name = "RestoreOfItemZeroRefused",
                .cut = Cut::None,
                .fault = "nvwrite#0@1+12=nvstatus:4"},
        CutCase{.name = "ProgrammerSilentForFortyBlocks",
                .cut = Cut::None,
                .fault = "streamwrite@400+40=silence"},
        CutCase{.name = "ProgrammerFailsAfterTheEfsErase",
                .cut = Cut::None,
                .fault = "security@1+3=streamerror:10"}),
    [](const testing::TestParamInfo<CutCase>& info) { return info.param.name; });

}  // namespace
}  // namespace varnholt
