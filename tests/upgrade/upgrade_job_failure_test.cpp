#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "nv/file_bytes.h"
#include "nv/file_error.h"
#include "sim/fault.h"
#include "support/text_lines.h"
#include "upgrade_job_fixture.h"

namespace varnholt {
namespace {

using sim::Fault;
using sim::FaultAction;
using sim::RequestKind;

// The reset expected as the modem's last request: Dload while it is still in download mode, Stream
// once the flash programmer runs, None for outcomes that do not reset the modem.
enum class Reset { None, Dload, Stream };

// Declared ahead because the two types need each other: a case's arrange takes the fixture, and
// the fixture takes the case as its parameter.
class UpgradeFailureTest;

struct FailureCase {
    const char* name;
    // Called after the modem is plugged in and before Run(), to set faults, hooks or a stop
    // request.
    std::function<void(UpgradeFailureTest&)> arrange;
    NvRestoreMode mode;
    std::string text;  // the final report; NV backup failures start with it
    Outcome outcome;
    Reset reset;
    // Also decides the line state: the test expects either the error box or a last state of
    // Failed, not both.
    bool errorBox;
    bool header;  // the failure comes after the transcript was started afresh
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class UpgradeFailureTest : public UpgradeJobFixture,
                           public testing::WithParamInterface<FailureCase> {
  public:
    // Public because the arrange functions are lambdas outside the class, which cannot reach the
    // fixture's protected members.
    void AddFault(Fault fault) { Modem().AddFault(fault); }
    void OnLog(const std::string& text, std::function<void()> action) {
        // Replaces any earlier hook, so a test has one at a time. The text has to match in full,
        // and the action runs each time it is logged, before the job goes on.
        view_.onLog = [text, action](const std::string& logged) {
            if (logged == text) {
                action();
            }
        };
    }
    void StopLine() { Line().SetBusy(false); }
    // The registry then yields no value at all, so a search for the modem finds nothing.
    void Blind() { registryView_.SetBlind(true); }
    const std::filesystem::path& NvDirectory() const { return nvDirectory_; }
    void SetDefaultNvFile(const std::string& path) {
        CopyField(Line().Record().defaultNvFile, path);
    }
};

// With times at 0 the fault stays in force for the whole run; value carries the code that goes
// with the action, where it has one.
Fault Every(RequestKind kind, FaultAction action, uint32_t value = 0) {
    return Fault{.kind = kind, .times = 0, .action = action, .value = value};
}

TEST_P(UpgradeFailureTest, EndsTheRunAsTheFailureTableSays) {
    const FailureCase& c = GetParam();
    mode_ = c.mode;
    PlugInReady();
    c.arrange(*this);

    Run();

    EXPECT_TRUE(exit_.exits.empty());
    ASSERT_EQ(view_.finished_.size(), 1u);
    EXPECT_EQ(view_.finished_[0].text.substr(0, c.text.size()), c.text);
    EXPECT_EQ(view_.finished_[0].outcome, c.outcome);
    EXPECT_FALSE(Line().IsBusy());

    const auto ends = reporter_.Calls("EndLineRun");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].value, static_cast<int>(c.outcome));
    const auto requests = Modem().Report().requests;
    const RequestKind last = requests.back().kind;
    if (c.reset == Reset::None) {
        EXPECT_FALSE(OutcomeResetsModem(c.outcome));
    } else {
        EXPECT_EQ(ends[0].text, c.reset == Reset::Dload ? "Dload" : "");
        EXPECT_EQ(last,
                  c.reset == Reset::Dload ? RequestKind::DloadReset : RequestKind::StreamReset);
        // Back in normal operation, so that the line can be started again.
        Line().Wait(20000);
        EXPECT_EQ(Modem().Report().phase, sim::ModemPhase::Normal);
    }

    const auto boxes = boxes_.ShownBoxes();
    EXPECT_EQ(std::count_if(boxes.begin(), boxes.end(),
                            [](const auto& box) {
                                return box.text ==
                                           "Fel i nedladdningsprocessen. Var god, försök igen!" &&
                                       box.caption == "Fel" && box.icon == BoxIcon::Error;
                            }),
              c.errorBox ? 1 : 0);
    const auto states = reporter_.Calls("SetLineState");
    const bool failedShown =
        !states.empty() && states.back().value == static_cast<int>(LineState::Failed);
    EXPECT_EQ(failedShown, !c.errorBox);

    const auto files = ActionLogFiles();
    ASSERT_EQ(files.size(), 1u);
    const std::string content = FileText(files[0]);
    // Once: neither the step that failed nor the end of the run logs it a second time.
    EXPECT_EQ(Occurrences(content, c.text), 1u) << content;
    EXPECT_EQ(content.rfind("Current Version : ", 0) == 0, c.header);
    // Before the header the file holds everything logged since the transcript last started.
    EXPECT_EQ(content.find("Wait 30 seconds,30 seconds") != std::string::npos, !c.header);
}

// The final text shared by failures during programming: a refused partition table, a stop and a
// lost modem all end in it, and the details are left to the log.
constexpr char kProgrammingFailed[] =
    "Download fail, please check the log file to get fail information!";

INSTANTIATE_TEST_SUITE_P(
    Steps, UpgradeFailureTest,
    testing::Values(
        FailureCase{"ModemNotBackAfterTheFirstRestart",
                    [](auto& t) {
                        t.AddFault(
                            {.kind = RequestKind::Restart, .action = FaultAction::NeverReturn});
                    },
                    NvRestoreMode::RfAndImei, "Can not search modem,download fail...!",
                    Outcome::Failed, Reset::None, true, false},
        FailureCase{"NvDirectoryMissing",
                    [](auto& t) { std::filesystem::remove_all(t.NvDirectory()); },
                    NvRestoreMode::RfAndImei, "不能建立NV区目录，请检查备份路径设置是否正确!",
                    Outcome::Failed, Reset::None, true, true},
        FailureCase{
            "NoNvItemReadable",
            [](auto& t) { t.AddFault(Every(RequestKind::NvRead, FaultAction::NvStatus, 5)); },
            NvRestoreMode::RfOnly, "No NV item could be read from the modem", Outcome::Failed,
            Reset::None, true, true},
        // The link stays up, but three items that hold data get no valid answer.
        FailureCase{"NvItemsMissed",
                    [](auto& t) {
                        for (uint16_t item : {2552, 2585, 2586}) {
                            t.AddFault({.kind = RequestKind::NvRead,
                                        .item = item,
                                        .times = 0,
                                        .action = FaultAction::DiagError,
                                        .value = 0x13});
                        }
                    },
                    NvRestoreMode::RfAndImei,
                    "NV backup incomplete, 3 items got no valid answer from the modem: 2552, "
                    "2585-2586;",
                    Outcome::Failed, Reset::None, true, true},
        FailureCase{
            "DownloadModeRefused",
            [](auto& t) { t.AddFault(Every(RequestKind::Diag5C, FaultAction::DiagError, 0x13)); },
            NvRestoreMode::RfAndImei, "switch to DownLoad mode fail!", Outcome::Failed, Reset::None,
            true, true},
        FailureCase{"StopDuringThePreparation", [](auto& t) { t.StopLine(); },
                    NvRestoreMode::RfAndImei, "action stop!", Outcome::Stopped, Reset::Dload, false,
                    true},
        FailureCase{
            "ProgrammerNotLoaded",
            [](auto& t) { t.AddFault(Every(RequestKind::DloadWrite, FaultAction::Nak, 1)); },
            NvRestoreMode::RfAndImei, "Download armprg.bin fail!", Outcome::ProgrammingFailed,
            Reset::Dload, true, true},
        // The programmer runs but does not greet; it still obeys its reset.
        FailureCase{
            "ProgrammerSilent",
            [](auto& t) { t.AddFault(Every(RequestKind::StreamHello, FaultAction::Silence)); },
            NvRestoreMode::RfAndImei, "skip fail!", Outcome::ProgrammingFailed, Reset::Stream, true,
            true},
        FailureCase{"PartitionTableRefused",
                    [](auto& t) {
                        t.AddFault(
                            Every(RequestKind::StreamPartition, FaultAction::StreamError, 7));
                    },
                    NvRestoreMode::RfAndImei, kProgrammingFailed, Outcome::ProgrammingFailed,
                    Reset::Stream, true, true},
        // Blocks the programmer never acknowledged are not written: the image fails.
        FailureCase{"BlocksNeverAcknowledged",
                    [](auto& t) {
                        t.AddFault({.kind = RequestKind::StreamWrite,
                                    .first = 10,
                                    .times = 40,
                                    .action = FaultAction::Silence});
                    },
                    NvRestoreMode::RfAndImei, kProgrammingFailed, Outcome::ProgrammingFailed,
                    Reset::Stream, true, true},
        FailureCase{"StopDuringTheModemSoftware",
                    [](auto& t) { t.OnLog("Download software...", [&t] { t.StopLine(); }); },
                    NvRestoreMode::RfAndImei, kProgrammingFailed, Outcome::ProgrammingFailed,
                    Reset::Stream, true, true},
        FailureCase{"StopDuringTheEfs",
                    [](auto& t) { t.OnLog("Download efs.mbn...", [&t] { t.StopLine(); }); },
                    NvRestoreMode::RfAndImei, kProgrammingFailed, Outcome::ProgrammingFailed,
                    Reset::Stream, true, true},
        FailureCase{"ModemNotBackAfterProgramming",
                    [](auto& t) {
                        t.AddFault({.kind = RequestKind::Restart,
                                    .first = 2,
                                    .action = FaultAction::NeverReturn});
                    },
                    NvRestoreMode::RfAndImei, "reset modem fail!", Outcome::Failed, Reset::None,
                    true, true},
        FailureCase{
            "RestoreRefused",
            [](auto& t) { t.AddFault(Every(RequestKind::NvWrite, FaultAction::DiagError, 0x14)); },
            NvRestoreMode::RfAndImei, "Restore NV fail!", Outcome::Failed, Reset::None, false,
            true},
        FailureCase{"DefaultNvFileMissing",
                    [](auto& t) { t.SetDefaultNvFile((t.NvDirectory() / "none.nvm").string()); },
                    NvRestoreMode::DefaultFile, "装载缺省NV区失败", Outcome::Failed, Reset::None,
                    false, true},
        FailureCase{"ModemGoneAfterTheRestore",
                    [](auto& t) { t.OnLog("Restore NV", [&t] { t.Blind(); }); },
                    NvRestoreMode::RfAndImei, "Can not search modem,download fail...!",
                    Outcome::Failed, Reset::None, true, true}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// Borrows the fixture for its helpers. The tests here are plain TEST_F, so they have no parameter
// and must not call GetParam().
class UpgradeLadderTest : public UpgradeFailureTest {};

TEST_F(UpgradeLadderTest, AModemThatDoesNotComeBackIsSearchedAHundredTimes) {
    PlugInReady();
    AddFault({.kind = RequestKind::Restart, .action = FaultAction::NeverReturn});

    Run();

    // Both ticks are 32 bits wide and are subtracted before the result is widened, so the
    // difference stays right when the counter wraps in between, as it does about a minute into the
    // test.
    const uint64_t searched = view_.finished_.at(0).time - view_.TimeOf("Search modem...");
    EXPECT_GE(searched, 100 * 2000u);
    // A hundred searches of 2,000 ms make 200,000 ms; the extra second is too short for one more.
    EXPECT_LT(searched, 100 * 2000u + 1000);
}

TEST_F(UpgradeLadderTest, AnEfsEraseThatFailsThreeTimesEndsTheProgramming) {
    PlugInReady();
    AddFault(Every(RequestKind::EfsErase, FaultAction::StreamError, 7));

    Run();

    EXPECT_EQ(Seen(RequestKind::EfsErase), 3u);
    // The security request comes after the erase, so none may be sent once the erase has failed.
    EXPECT_EQ(Seen(RequestKind::StreamSecurity), 0u);
    const uint32_t waited = view_.finished_.at(0).time - view_.TimeOf("Erase EFS...");
    // The fixed waits add up to 7,500 ms; the upper bound leaves 500 ms for the rest of the
    // exchange.
    EXPECT_GE(waited, 500u + 2000 + 5000);
    EXPECT_LT(waited, 500u + 2000 + 5000 + 500);
    ASSERT_EQ(view_.finished_.size(), 1u);
    EXPECT_EQ(view_.finished_[0].outcome, Outcome::ProgrammingFailed);
}

// The fault is set for three requests, as many as the erase is tried, so the first run uses it up
// and the second one gets through.
TEST_F(UpgradeLadderTest, AModemResetAfterAProgrammingFailureCanBeUpgradedAgain) {
    PlugInReady();
    // Refused before anything was erased, so that the NV items are still there to back up.
    AddFault({.kind = RequestKind::EfsErase,
              .times = 3,
              .action = FaultAction::StreamError,
              .value = 7});

    Run();
    ASSERT_EQ(view_.finished_.size(), 1u);
    ASSERT_EQ(view_.finished_[0].outcome, Outcome::ProgrammingFailed);

    // As the search thread would: find the modem and read its identity, then START again.
    Line().Wait(20000);
    ASSERT_TRUE(FindModemPorts(Line()));
    ASSERT_TRUE(OpenDiagPort(Line(), Line().DiagPort()));
    ASSERT_TRUE(OpenAtPort(Line(), Line().DataPort()));
    ASSERT_TRUE(ProbeModem(Line()));
    // The first run left the flag cleared, and a cleared flag is a stop request, so the second run
    // would not go through without this.
    Line().SetBusy(true);
    Run();
    // Still the one report of the first run: success ends the process with code 0 and adds nothing
    // to finished_.
    EXPECT_EQ(view_.finished_.size(), 1u);
    EXPECT_EQ(exit_.exits, std::vector<int>{0});
}

TEST_F(UpgradeLadderTest, ABackupFileThatCannotBeWrittenStopsTheUpgradeBeforeDownloadMode) {
    const std::string path = RecordText(Line().Record().nvBackupFilePath);
    const std::vector<uint8_t> earlier(kNvBackupFileSize, 0x5A);
    WriteBytes(path, earlier);
    PlugInReady();
    // The folder turns the file away once every item has been read.
    OnLog("Backup NV ID = 550", [&] { nvFiles_.refuses = true; });

    Run();

    ASSERT_EQ(view_.finished_.size(), 1u);
    const std::string refused = FileErrorText(FileErrorCause::AccessDenied, path);
    EXPECT_EQ(view_.finished_[0].text, refused);
    EXPECT_EQ(view_.finished_[0].outcome, Outcome::Failed);
    EXPECT_EQ(Seen(RequestKind::DiagDownloader), 0u);
    EXPECT_EQ(Modem().Report().phase, sim::ModemPhase::Normal);
    EXPECT_EQ(ReadBytes(path), earlier);
    const auto boxes = boxes_.ShownBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, refused);
    EXPECT_EQ(boxes[1].caption, "Fel");
}

// A modem gone for good half-way through the flash: the flash programmer it ran from its memory
// is lost, and the ladders' further tries and waits would only wait for nothing.
TEST_F(UpgradeLadderTest, AModemGoneDuringTheFlashFailsTheProgrammingAtOnce) {
    PlugInReady();
    OnLog("Download software...", [this] {
        // The fault has to be in place before the reset, which is what makes the modem restart and
        // not return.
        AddFault({.kind = RequestKind::Restart, .action = FaultAction::NeverReturn});
        ASSERT_TRUE(Line().Link().StreamReset());
    });

    Run();

    ASSERT_EQ(view_.finished_.size(), 1u);
    EXPECT_EQ(view_.finished_[0].text, kProgrammingFailed);
    EXPECT_EQ(view_.finished_[0].outcome, Outcome::ProgrammingFailed);
    const uint32_t took = view_.finished_[0].time - view_.TimeOf("Download software...");
    // Refused blocks cost the same step 8,000 ms of waits in its ladder; with the modem gone those
    // waits are skipped.
    EXPECT_LT(took, 1000u);
    const auto boxes = boxes_.ShownBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Fel i nedladdningsprocessen. Var god, försök igen!");
}

TEST_F(UpgradeLadderTest, AStopDuringTheModemSoftwareStopsBothItsTries) {
    PlugInReady();
    OnLog("Download software...", [this] { StopLine(); });

    Run();

    const std::vector<std::string> texts = view_.Texts();
    // The software step is tried twice and each try logs the stop once; after that the efs step is
    // not begun.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "downloading is stopped by manual!"), 2);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Download efs.mbn..."), 0);
}

}  // namespace
}  // namespace varnholt
