#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "nv/file_bytes.h"
#include "nv/nv_backup_job.h"
#include "nv/nv_item_list.h"
#include "nv/nv_restore_job.h"
#include "platform/memory_registry.h"
#include "platform/virtual_clock.h"
#include "sim/in_process_serial.h"
#include "sim/modem_bus.h"
#include "support/fixed_local_time.h"
#include "support/recording_message_boxes.h"
#include "support/recording_reporter.h"
#include "support/temp_folder.h"
#include "worker/workbench.h"

namespace varnholt {
namespace {

using Call = RecordingReporter::Call;

// Clears the whole array first, so a shorter text leaves nothing of a longer one behind it. The
// text has to be shorter than N to leave room for the closing zero.
template <size_t N>
void Put(char (&field)[N], const std::string& text) {
    std::fill(std::begin(field), std::end(field), '\0');
    std::copy(text.begin(), text.end(), field);
}

// Line 1 of a workbench, its modem found, its NV folder a fresh one.
class NvJobTest : public testing::Test {
  protected:
    NvJobTest() {
        bench_.Attach(reporter_, boxes_);
        modem_.emplace(bus_.AddModem({}));
        // A job talks through a port that is already open, so the fixture opens the modem's port
        // and sets the phone as answered, as if detection had run.
        EXPECT_TRUE(Context().Link().Port().Open(5, 115200, 8, 1));
        Context().SetPhone(PhoneState::Answered, "M6246B-NORDVIK-1.0.0B06");
        SetFolder(PathText(folder_.Path()));
    }

    LineContext& Context() { return bench_.Line(kLine); }
    LineRecord& Record() { return Context().Record(); }

    // Sets the folder and the backup path derived from it together. A test that wants the two to
    // disagree overwrites nvBackupFilePath after this call.
    void SetFolder(const std::string& folder) {
        Put(Record().nvDirectory, folder);
        Put(Record().nvBackupFilePath, NvBackupFilePath(folder, kLine));
    }

    // Takes everything from the first FinishLine on, whatever the operation. Comparing the whole
    // result therefore also shows that nothing else is reported after the end, such as a late log
    // line.
    std::vector<Call> Ending() {
        std::vector<Call> ending;
        for (const Call& call : reporter_.Calls()) {
            if (call.operation == "FinishLine" || !ending.empty()) {
                ending.push_back(call);
            }
        }
        return ending;
    }

    static std::string PathText(const std::filesystem::path& path) { return Utf8FromPath(path); }

    static constexpr int kLine = 1;
    VirtualClock clock_;
    MemoryRegistry registry_;
    sim::ModemBus bus_{clock_, registry_};
    std::optional<sim::ModemBus::Modem> modem_;
    sim::InProcessSerialFactory devices_{bus_};
    Workbench bench_{clock_, registry_, devices_, ServiceCode{}};
    RecordingReporter reporter_;
    RecordingMessageBoxes boxes_;
    TempFolder folder_;
    FixedLocalTime time_;
    NvBackupFileStore files_{time_};
    const NvIdentityConfirmation confirm_;
};

TEST_F(NvJobTest, BackupJobWritesTheLinesFileAndPasses) {
    NvBackupJob(files_).run(Context());
    EXPECT_EQ(ReadBytes(Record().nvBackupFilePath).size(), 98328u);
    // A passed backup finishes with outcome 1, where a passed restore below finishes with 0; both
    // set the line state to 2.
    EXPECT_EQ(Ending(), (std::vector<Call>{{"FinishLine", kLine, "备份NV区成功", 1},
                                           {"EndLineRun", kLine, "", 1},
                                           {"SetLineState", kLine, "", 2},
                                           {"ShowProgress", kLine, "", 100}}));
    const auto logged = reporter_.Calls("LogLine");
    EXPECT_EQ(logged[0].text, "NV区备份目录建立成功");
    EXPECT_EQ(logged[1].text, "现在开始备份NV区");
}

TEST_F(NvJobTest, BackupJobWithoutItsFolderFailsAfterAskingTheEsn) {
    SetFolder(PathText(folder_.Path() / "missing"));
    NvBackupJob(files_).run(Context());
    // A failure has outcome 5 and state 3, and the progress is not moved to 100 at the end.
    EXPECT_EQ(Ending(), (std::vector<Call>{{"FinishLine", kLine,
                                            "不能建立NV区目录，请检查备份路径设置是否正确!", 5},
                                           {"EndLineRun", kLine, "", 5},
                                           {"SetLineState", kLine, "", 3}}));
    const auto requests = modem_->Report().requests;
    // The single request shows that the ESN is asked before the folder stops the job, and that no
    // NV item is read after that.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, sim::RequestKind::DiagEsn);
}

TEST_F(NvJobTest, BackupJobReportsAFileErrorAsItsFailure) {
    // Just the file path leads into a missing folder; nvDirectory still names the existing one.
    // The job so gets past its folder step and fails on the file.
    Put(Record().nvBackupFilePath, PathText(folder_.Path() / "missing" / "Channel2.nvm"));
    NvBackupJob(files_).run(Context());
    const std::string text =
        PathText(folder_.Path() / "missing" / "Channel2.nvm") + " 中包含无效的路径。";
    EXPECT_EQ(boxes_.ShownBoxes().size(), 1u);
    EXPECT_EQ(Ending().front(), (Call{"FinishLine", kLine, text, 5}));
}

TEST_F(NvJobTest, BackupCheckRefusesWhatTheJobCannotDoAndTruncatesNothing) {
    const LineJob job = NvBackupJob(files_);
    // The file has the size of a real backup but is filled with 7, so a check that truncated or
    // rewrote it would show in the comparison below.
    WriteBytes(Record().nvBackupFilePath, std::vector<uint8_t>(98328, 7));
    EXPECT_EQ(job.check(Context()), "");
    EXPECT_EQ(ReadBytes(Record().nvBackupFilePath), std::vector<uint8_t>(98328, 7));

    const std::string unwritable = PathText(folder_.Path() / "missing" / "Channel2.nvm");
    // The folder is still valid here, so the check gets as far as the file and returns the file
    // error's text.
    Put(Record().nvBackupFilePath, unwritable);
    EXPECT_EQ(job.check(Context()), unwritable + " 中包含无效的路径。");

    SetFolder(PathText(folder_.Path() / "missing"));
    EXPECT_EQ(job.check(Context()), "");  // the job itself reports the missing folder

    SetFolder("");
    EXPECT_EQ(job.check(Context()), "the line has no NV folder");

    SetFolder(PathText(folder_.Path()));
    // The folder is made valid again first, so that the missing phone is the one thing left to
    // refuse.
    Context().SetPhone(PhoneState::NoPhone, "No Phone");
    EXPECT_EQ(job.check(Context()), "no modem has answered on the line's DIAG port");
}

struct RestoreCase {
    const char* name;
    NvRestoreMode mode;
    bool fileThere;
    std::vector<std::string> logged;  // before the final report
    std::string finish;
    int outcome;
    int state;
};

// GoogleTest finds this by the parameter's type and prints the case's name in a failure instead of
// the raw bytes of the struct.
void PrintTo(const RestoreCase& c, std::ostream* out) {
    *out << c.name;
}

class NvRestoreJobTest : public NvJobTest, public testing::WithParamInterface<RestoreCase> {};

TEST_P(NvRestoreJobTest, RestoresTheFileOfTheMode) {
    const RestoreCase& c = GetParam();
    // The default file is the one in line 0's record, for every line.
    const std::string defaultFile = PathText(folder_.Path() / "default.nvm");
    Put(bench_.Line(0).Record().defaultNvFile, defaultFile);
    // A decoy that is never written: a restore that took the default file from this line's own
    // record would find no file and fail the DefaultFile case.
    Put(Record().defaultNvFile, PathText(folder_.Path() / "not-this.nvm"));
    if (c.fileThere) {
        const std::string file =
            c.mode == NvRestoreMode::DefaultFile ? defaultFile : Record().nvBackupFilePath;
        WriteBytes(file, EncodeNvBackupRecords(*NewNvBackupRecords()));
    }
    const NvRestoreMode mode = c.mode;
    NvRestoreJob(
        files_, [mode] { return mode; }, confirm_)
        .run(Context());

    std::vector<std::string> logged;
    for (const Call& call : reporter_.Calls("LogLine")) {
        logged.push_back(call.text);
    }
    // Keeps as many leading lines as the case lists, so later log lines do not matter. The minimum
    // stops resize from padding a short log with empty texts; a case that lists nothing checks
    // nothing here.
    logged.resize(std::min(logged.size(), c.logged.size()));
    EXPECT_EQ(logged, c.logged);
    const auto ending = Ending();
    ASSERT_FALSE(ending.empty());
    EXPECT_EQ(ending.front(), (Call{"FinishLine", kLine, c.finish, c.outcome}));
    EXPECT_EQ(ending.back(), (Call{"SetLineState", kLine, "", c.state}));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, NvRestoreJobTest,
    testing::Values(
        RestoreCase{"NoBackup", NvRestoreMode::NoBackup, false, {}, "恢复NV区成功", 0, 2},
        RestoreCase{"RfOnly", NvRestoreMode::RfOnly, true, {"重载NV区参数"}, "恢复NV区成功", 0, 2},
        RestoreCase{"RfAndImeiWithoutFile",
                    NvRestoreMode::RfAndImei,
                    false,
                    {"重载NV区参数"},
                    "重载NV区参数失败",
                    5,
                    3},
        RestoreCase{"DefaultFile",
                    NvRestoreMode::DefaultFile,
                    true,
                    {"装载缺省NV区"},
                    "恢复NV区成功",
                    0,
                    2},
        RestoreCase{"DefaultFileMissing",
                    NvRestoreMode::DefaultFile,
                    false,
                    {"装载缺省NV区"},
                    "装载缺省NV区失败",
                    5,
                    3}),
    [](const testing::TestParamInfo<RestoreCase>& info) { return info.param.name; });

// The identity of the line's modem, ESN 80a1b2c3, against a backup of ESN 1234.
TEST_F(NvJobTest, RestoreJobWritesAnotherModemsBackupOnlyWhenConfirmed) {
    NvBackupRecords foreign = *NewNvBackupRecords();
    // Record 0 is item 0, which holds the ESN with its low byte first: 0x34, 0x12 reads as 1234.
    foreign[0].data = {0x34, 0x12};
    WriteBytes(Record().nvBackupFilePath, EncodeNvBackupRecords(foreign));
    bool confirms = false;
    // Captures confirms by reference, so setting it to true further down changes the answer for
    // the second run.
    const NvIdentityConfirmation confirm = [&](int, const std::string&) { return confirms; };
    const auto writes = [&] {
        size_t count = 0;
        for (const sim::SeenRequest& request : modem_->Report().requests) {
            // Going offline is counted with the writes, so a count of 0 means that the refused
            // restore did not even change the modem's mode.
            count += request.kind == sim::RequestKind::NvWrite ||
                     request.kind == sim::RequestKind::DiagOffline;
        }
        return count;
    };

    NvRestoreJob(
        files_, [] { return NvRestoreMode::RfAndImei; }, confirm)
        .run(Context());
    // The reporter keeps the calls of both runs, so the last FinishLine belongs to the run just
    // made.
    EXPECT_EQ(reporter_.Calls("FinishLine").back(),
              (Call{"FinishLine", kLine, "重载NV区参数失败", 5}));
    EXPECT_EQ(writes(), 0u);

    confirms = true;
    NvRestoreJob(
        files_, [] { return NvRestoreMode::RfAndImei; }, confirm)
        .run(Context());
    EXPECT_EQ(reporter_.Calls("FinishLine").back(), (Call{"FinishLine", kLine, "恢复NV区成功", 0}));
    EXPECT_GT(writes(), 0u);
}

TEST_F(NvJobTest, RestoreCheckWantsAModemAndAnNvFolder) {
    const LineJob job = NvRestoreJob(
        files_, [] { return NvRestoreMode::RfAndImei; }, confirm_);
    // No backup file has been written at this point, so a missing file does not make the check
    // refuse; the run reports it.
    EXPECT_EQ(job.check(Context()), "");
    SetFolder("");
    EXPECT_EQ(job.check(Context()), "the line has no NV folder");
    SetFolder(PathText(folder_.Path()));
    Context().SetPhone(PhoneState::NoPhone, "No Phone");
    EXPECT_EQ(job.check(Context()), "no modem has answered on the line's DIAG port");
}

}  // namespace
}  // namespace varnholt
