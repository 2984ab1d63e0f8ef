// An upgrade cut off where a killed process would stop, then one plain START: the rerun reads
// the journal of the cut run and brings the modem back with its own NV items.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "nv/file_bytes.h"
#include "nv/nv_backup_job.h"
#include "nv/nv_restore_job.h"
#include "sim/fault.h"
#include "support/upgrade_verdict.h"
#include "upgrade/cut_run.h"
#include "upgrade/repair_job.h"
#include "upgrade/upgrade_journal.h"
#include "upgrade_job_fixture.h"
#include "worker/modem_stage.h"

namespace varnholt {
namespace {

using sim::Fault;
using sim::FaultAction;
using sim::RequestKind;

// Ends the job at once, as a killed process ends.
struct Cut {};

class UpgradeRerunTest : public UpgradeJobFixture {
  protected:
    std::string JournalPath() {
        return JournalPathFor(RecordText(Line().Record().nvBackupFilePath));
    }
    std::optional<JournalPhase> Phase() {
        const JournalFile file = ReadJournalFile(JournalPath());
        EXPECT_TRUE(file.problem.empty()) << file.problem;
        return file.journal ? std::optional(file.journal->phase) : std::nullopt;
    }

    void RunCutAt(const std::string& text) {
        view_.onLog = [text](const std::string& logged) {
            if (logged.rfind(text, 0) == 0) {
                throw Cut{};
            }
        };
        EXPECT_THROW(Run(), Cut);
        view_.onLog = nullptr;
    }

    // The modem settled after the cut and found again; whether it answers DIAG.
    bool ComeBack() {
        Line().Wait(60000);
        Line().SetBusy(true);
        EXPECT_TRUE(FindModemPorts(Line()));
        EXPECT_TRUE(OpenDiagPort(Line(), Line().DiagPort()));
        return ProbeModem(Line());
    }

    // The operator's next START: the upgrade for a modem that answers DIAG, the repair for one
    // stuck in download mode or the programmer.
    void Rerun() {
        view_.finished_.clear();
        requestsBefore_ = Modem().Report().requests.size();
        if (ComeBack()) {
            notice_ = CutRunNotice(Line()).value_or("none");
            Run();
        } else {
            notice_ = "stuck";
            RunRepairJob(Line(), services_);
        }
    }

    size_t RerunRequests(RequestKind kind) {
        const auto requests = Modem().Report().requests;
        return static_cast<size_t>(std::count_if(requests.begin() + requestsBefore_, requests.end(),
                                                 [kind](const auto& r) { return r.kind == kind; }));
    }

    void ExpectModemBackWhole() {
        const sim::ModemReport report = Modem().Report();
        EXPECT_TRUE(UpgradedKeepingItsNvItems(report));
        EXPECT_EQ(Phase(), JournalPhase::Closed);
        for (const auto& finished : view_.finished_) {
            EXPECT_EQ(finished.text.rfind("Reparation klar!", 0), 0u) << finished.text;
        }
    }

    size_t requestsBefore_ = 0;
    // What the line showed before the rerun's START: the cut run's notice, "none" for a modem
    // that answered DIAG without one, "stuck" for one that did not answer DIAG.
    std::string notice_;
};

const std::string kRepair(kNeedsRepairText);
const std::string kRestore(kNeedsRestoreText);

struct CutCase {
    const char* name;
    const char* cutAt;  // the status text at which the run is cut
    JournalPhase journaled;
    std::string notice;
    bool backupTaken;  // the rerun reads the modem's items for a backup of its own
};

void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.name;
}

class UpgradeCutTest : public UpgradeRerunTest, public testing::WithParamInterface<CutCase> {};

TEST_P(UpgradeCutTest, OneRerunBringsTheModemBackWithItsOwnItems) {
    const CutCase& c = GetParam();
    PlugInReady();
    RunCutAt(c.cutAt);
    EXPECT_EQ(Phase(), c.journaled);

    Rerun();

    ExpectModemBackWhole();
    EXPECT_EQ(notice_, c.notice);
    // An erased modem's items are not read: that walk takes minutes on a real one.
    EXPECT_EQ(RerunRequests(RequestKind::NvRead) > 100, c.backupTaken);
}

INSTANTIATE_TEST_SUITE_P(
    Phases, UpgradeCutTest,
    testing::Values(CutCase{"BeforeTheEfsErase", "Erase EFS...", JournalPhase::DownloadModeEntered,
                            "stuck", false},
                    CutCase{"DuringTheModemSoftware", "Download software...",
                            JournalPhase::EfsErased, "stuck", false},
                    CutCase{"BeforeThePostFlashRestart", "Restarting...",
                            JournalPhase::ImagesWritten, "stuck", false},
                    CutCase{"BetweenTheRestartAndTheRestore", "Reset success...",
                            JournalPhase::Restarted, kRestore, false},
                    CutCase{"DuringTheRestore", "Restore NV items ID = 2552",
                            JournalPhase::RestoreBegun, kRestore, false},
                    CutCase{"InTheClosingSwitches", "Close down mode",
                            JournalPhase::RestoreComplete, "none", true}),
    [](const testing::TestParamInfo<CutCase>& info) { return info.param.name; });

// The restore refused until the run gives up: the modem runs the new firmware with item 22
// written back cleared. A backup taken now would keep the cleared item as good.
TEST_F(UpgradeRerunTest, ARestoreThatFailedIsDoneAgainFromTheJournaledBackup) {
    PlugInReady();
    Modem().AddFault(Fault{.kind = RequestKind::NvWrite,
                           .item = 0,
                           .times = 12,
                           .action = FaultAction::NvStatus,
                           .value = 4});
    Run();
    ASSERT_EQ(view_.finished_.size(), 1u);
    EXPECT_EQ(view_.finished_[0].text, "Restore NV fail!");
    EXPECT_EQ(Phase(), JournalPhase::RestoreBegun);

    Rerun();

    ExpectModemBackWhole();
    EXPECT_EQ(notice_, kRestore);
    EXPECT_EQ(exit_.exits, std::vector<int>{kExitUpgraded});
    EXPECT_LT(RerunRequests(RequestKind::NvRead), 10u);
}

// A programmer that stops acknowledging after the EFS erase fails the programming; the modem
// is reset with its items erased, and the rerun writes the images again before the restore.
TEST_F(UpgradeRerunTest, AProgrammingFailureAfterTheEraseIsTakenUpByTheRerun) {
    PlugInReady();
    Modem().AddFault(Fault{.kind = RequestKind::StreamWrite,
                           .first = 10,
                           .times = 9,  // every try of the block, none of the rerun's
                           .action = FaultAction::Silence});
    Run();
    ASSERT_EQ(view_.finished_.size(), 1u);
    EXPECT_EQ(view_.finished_[0].outcome, Outcome::ProgrammingFailed);
    EXPECT_EQ(Phase(), JournalPhase::EfsErased);

    Rerun();

    ExpectModemBackWhole();
    EXPECT_EQ(notice_, kRepair);
    EXPECT_LT(RerunRequests(RequestKind::NvRead), 10u);
}

// The operator takes a backup of the cut-off modem before pressing START: the backup of its
// erased items must not replace the only good copy of them.
TEST_F(UpgradeRerunTest, NoBackupOfAModemCutOffMidUpgradeReplacesItsBackup) {
    PlugInReady();
    RunCutAt("Reset success...");
    ASSERT_TRUE(ComeBack());
    const std::string backup = RecordText(Line().Record().nvBackupFilePath);
    const std::vector<uint8_t> good = ReadBytes(backup);

    NvBackupJob(nvFiles_).run(Line());

    EXPECT_EQ(ReadBytes(backup), good);
    const auto& ends = view_.finished_;
    ASSERT_FALSE(ends.empty());
    EXPECT_EQ(ends.back().text.rfind("The upgrade of this modem was cut off mid-way", 0), 0u)
        << ends.back().text;

    Rerun();
    ExpectModemBackWhole();
}

// The operator's own restore of the journaled backup does what the cut run left: its journal is
// closed, and the modem can be backed up again.
TEST_F(UpgradeRerunTest, ARestoreJobOfTheJournaledBackupClosesTheCutRun) {
    PlugInReady();
    RunCutAt("Reset success...");
    ASSERT_TRUE(ComeBack());

    NvRestoreJob(
        nvFiles_, [this] { return mode_; }, confirmIdentity_)
        .run(Line());

    EXPECT_EQ(Phase(), JournalPhase::Closed);
    EXPECT_TRUE(UpgradedKeepingItsNvItems(Modem().Report()));
}

TEST_F(UpgradeRerunTest, ACleanEndClosesTheJournal) {
    PlugInReady();
    Run();
    EXPECT_EQ(exit_.exits, std::vector<int>{kExitUpgraded});
    EXPECT_EQ(Phase(), JournalPhase::Closed);
}

}  // namespace
}  // namespace varnholt
