/*
 * Runs the repair job against a simulated modem that a cut-off upgrade has left in download mode,
 * in the flash programmer or in its firmware, and against no modem at all. A test writes the
 * line's good backup, plugs in the stuck modem where it needs one, runs the job to its end in the
 * same thread and then reads the modem's report, the view's texts and the files. In all of this
 * the backup from before the upgrade is the source of the NV items and must stay unchanged.
 */
#include "upgrade/repair_job.h"

#include <gtest/gtest.h>

#include "nv/file_bytes.h"
#include "nv/sim_backup_records.h"
#include "support/upgrade_verdict.h"
#include "upgrade_job_fixture.h"

namespace varnholt {
namespace {

struct RepairCase {
    const char* name;
    sim::StartIn startIn;
    // Where the upgrade that was cut off left the modem's NV items: wiped by the EFS erase, or
    // still there.
    bool itemsWiped;
    // The text that the view must have been given, which shows that the job recognized the mode
    // the modem was in.
    std::string stageLogged;
};

void PrintTo(const RepairCase& c, std::ostream* out) {
    *out << c.name;
}

class RepairJobTest : public UpgradeJobFixture, public testing::WithParamInterface<RepairCase> {
  protected:
    // The line's backup from before the upgrade that was cut off.
    void WriteGoodBackup() {
        // The backup is encoded from factory_, the same items a modem holds before they are wiped,
        // so a correct restore brings back exactly factory_. The bytes are read back to compare
        // the file after the repair.
        WriteBytes(BackupPath(), EncodeNvBackupRecords(BackupRecordsOf(factory_)));
        goodBackup_ = ReadBytes(BackupPath());
    }
    std::string BackupPath() { return RecordText(Line().Record().nvBackupFilePath); }

    // Plugged in as the cut-off upgrade left it; the search thread sees nothing it knows.
    void PlugInStuck(sim::StartIn startIn, bool itemsWiped) {
        // A copy, so that wiping the modem's items leaves factory_ intact as the expected result.
        sim::NvStore store = factory_;
        if (itemsWiped) {
            store.Wipe();
        }
        modem_.emplace(bus_.AddModem(
            {.imageSet = images_, .startIn = startIn, .renumberOnRestart = true, .nv = store}));
    }

    void RunRepair() { RunRepairJob(Line(), services_); }

    // The first argument turns up again in the name of the dated copy that the repair makes of a
    // modem still running its firmware.
    const sim::NvStore factory_ = sim::DefaultNvStore("356938035643809", 0x80A1B2C3);
    std::vector<uint8_t> goodBackup_;
};

// All three cases start with the items wiped, so values equal to factory_ at the end can only have
// come from the backup file and not from what the modem had kept.
TEST_P(RepairJobTest, BringsTheModemBackWithTheImageSetAndItsOwnNvItems) {
    const RepairCase& c = GetParam();
    WriteGoodBackup();
    PlugInStuck(c.startIn, c.itemsWiped);

    RunRepair();

    const sim::ModemReport report = Modem().Report();
    EXPECT_TRUE(FlashedTheImageSet(report));
    EXPECT_EQ(report.firmware.version, SmallImageSet{}.version);
    // Status is compared as well as data, so an item that the factory store reports with another
    // status must give that same status again.
    for (const auto& [item, value] : factory_.Items()) {
        EXPECT_EQ(report.nvNow.Read(item).data, factory_.Read(item).data) << item;
        EXPECT_EQ(report.nvNow.Read(item).status, factory_.Read(item).status) << item;
    }

    ASSERT_EQ(view_.finished_.size(), 1u);
    // The first 16 characters are exactly "Reparation klar!"; the text that may follow is left
    // open.
    EXPECT_EQ(view_.finished_[0].text.substr(0, 16), "Reparation klar!");
    // A repair ends as BackupDone, the outcome for which the view shows success and keeps the
    // line's phone state.
    EXPECT_EQ(view_.finished_[0].outcome, Outcome::BackupDone);
    EXPECT_EQ(boxes_.ShownBoxes().size(), 1u);
    EXPECT_EQ(boxes_.ShownBoxes()[0].caption, "Gratulerar");
    EXPECT_TRUE(exit_.exits.empty());
    const std::vector<std::string> texts = view_.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), c.stageLogged), texts.end());
    // The last good backup is the one restored, and it stays as it was.
    EXPECT_EQ(ReadBytes(BackupPath()), goodBackup_);
}

INSTANTIATE_TEST_SUITE_P(
    Stages, RepairJobTest,
    testing::Values(RepairCase{"FromDownloadMode", sim::StartIn::Download, true,
                               "Repair: the modem is in download mode"},
                    RepairCase{"FromTheFlashProgrammer", sim::StartIn::Programmer, true,
                               "Repair: the modem runs the flash programmer"},
                    RepairCase{"FromFirmwareWithDamagedItems", sim::StartIn::Firmware, true,
                               "Repair: the modem runs its firmware"}),
    [](const testing::TestParamInfo<RepairCase>& info) { return info.param.name; });

// A modem that runs its firmware is upgraded as usual, but the backup it gives goes beside the
// last good one.
TEST_F(RepairJobTest, AModemInItsFirmwareIsBackedUpToADatedCopyOnly) {
    WriteGoodBackup();
    // The items are still there, so this modem can give a backup of its own, and the test can see
    // where that backup goes.
    PlugInStuck(sim::StartIn::Firmware, false);
    RunRepair();
    const std::string copy = FileIn(nvDirectory_, "Channel1-356938035643809-20080927-140503.nvm");
    // Only the size is checked: a complete backup was written under the dated name. The next line
    // shows that it did not replace the good one.
    EXPECT_EQ(ReadBytes(copy).size(), kNvBackupFileSize);
    EXPECT_EQ(ReadBytes(BackupPath()), goodBackup_);
    ASSERT_EQ(view_.finished_.size(), 1u);
    EXPECT_EQ(view_.finished_[0].outcome, Outcome::BackupDone);
}

TEST_F(RepairJobTest, AModemThatNeverAnswersEndsTheRepairAfterItsTimeLimit) {
    WriteGoodBackup();
    const uint64_t started = clock_.Now();
    // No modem was plugged in, so the job searches until its limit.
    RunRepair();
    // The clock counts milliseconds: 180000 is the 180 s named in the message below, and the upper
    // bound leaves 20 s for the search to notice that the time is up.
    EXPECT_GE(clock_.Now() - started, 180000u);
    EXPECT_LT(clock_.Now() - started, 200000u);
    ASSERT_EQ(view_.finished_.size(), 1u);
    EXPECT_EQ(view_.finished_[0].text,
              "Repair: no modem answered on line 1, neither its firmware nor download mode nor the "
              "flash programmer");
    EXPECT_EQ(view_.finished_[0].outcome, Outcome::Failed);
    EXPECT_EQ(boxes_.ShownBoxes().size(), 1u);
    // The countdown must have been shown with its full 180 s, so the operator is asked to replug
    // the modem from the start of the search.
    const std::vector<std::string> texts = view_.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(),
                        "Repair: no modem answers; plug the modem out and in again (180 s left)"),
              texts.end());
}

TEST_F(RepairJobTest, AStopRequestEndsTheSearchForTheModem) {
    // Clearing the busy flag is how a stop is requested. It is cleared before the run, so the job
    // must notice it early in the search, well below the 180 s limit.
    Line().SetBusy(false);
    const uint64_t started = clock_.Now();
    RunRepair();
    EXPECT_LT(clock_.Now() - started, 10000u);
    ASSERT_EQ(view_.finished_.size(), 1u);
    EXPECT_EQ(view_.finished_[0].text, "action stop!");
    EXPECT_EQ(view_.finished_[0].outcome, Outcome::Stopped);
    // The operator asked for the stop, so no box reports it, whereas the search that runs out of
    // time shows one.
    EXPECT_TRUE(boxes_.ShownBoxes().empty());
}

}  // namespace
}  // namespace varnholt
