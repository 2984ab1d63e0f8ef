#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "link/pacing.h"
#include "nv/nv_item_list.h"
#include "platform/clock_thread.h"
#include "support/upgrade_verdict.h"
#include "upgrade/upgrade_elapsed.h"
#include "upgrade_job_fixture.h"

namespace varnholt {
namespace {

using sim::RequestKind;

// The values the NV backup and restore show while they walk the records up to the end marker,
// which is the 716th in a backup.
std::vector<int> WalkProgress(int from, int span, int records = 716) {
    std::vector<int> values;
    for (int i = 0; i < records; ++i) {
        // The product is taken before the integer division, so the value climbs in steps. With
        // from 10 and span 20, records 0 to 36 give 10, record 37 gives 10 + 740 / 723 = 11, and
        // the last, 715, gives 10 + 14300 / 723 = 29.
        values.push_back(from + i * span / 723);
    }
    return values;
}

void Append(std::vector<int>& values, const std::vector<int>& more) {
    values.insert(values.end(), more.begin(), more.end());
}

// What the bar shows in a whole upgrade of the small image set: its amss.mbn has four whole
// blocks (one progress step each, five blocks written), its efs.mbn two. In fast pacing the
// thirty seconds after the reset end with the modem's restart, before their tenth, and the bar
// goes from 3 to 7.
std::vector<int> UpgradeProgress(NvRestoreMode mode, int restoredRecords = 716) {
    const bool backup = mode == NvRestoreMode::RfOnly || mode == NvRestoreMode::RfAndImei;
    std::vector<int> values = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    if (ProcessPacing().mode == PacingMode::Fast) {
        values = {1, 2, 3, 7, 8, 9, 10};
    }
    if (backup) {
        Append(values, WalkProgress(10, 20));
    }
    Append(values, {30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 61, 62, 63, 80, 81, 82});
    if (mode != NvRestoreMode::NoBackup) {
        Append(values, WalkProgress(82, 16, restoredRecords));
    }
    Append(values, {99, 100, 100});
    return values;
}

class UpgradeJobTest : public UpgradeJobFixture {
  protected:
    // The text expected at the very start of the transcript. It is built from the line's record,
    // so it follows the folder and programmer path that the fixture put there.
    std::string Header() {
        const LineRecord& record = Line().Record();
        return std::string("Current Version : ") + factoryBuildId_ + "\n" +
               "Download Version : " + record.imageFolder + "\n" +
               "Armprg path : " + record.flashProgrammerPath + "\n\n";
    }

    // Gives the arguments of one kind of request in the order in which the modem's report lists
    // them, repeats included, so a test can check both the values sent and how often they were
    // sent.
    std::vector<uint32_t> Values(RequestKind kind) {
        std::vector<uint32_t> values;
        for (const auto& request : Modem().Report().requests) {
            if (request.kind == kind) {
                values.push_back(request.argument);
            }
        }
        return values;
    }

    const std::string factoryBuildId_ = sim::ModemConfig{}.factoryBuildId;
};

// Success is also shown by what is absent: no entry in finished_, no action log file and a line
// that is no longer busy. A failed run leaves the opposite, one finished_ entry and one log file,
// which the reply fault tests rely on.
TEST_F(UpgradeJobTest, AFullUpgradeFlashesTheSetKeepsTheNvItemsAndEndsTheProcess) {
    PlugInReady();

    const uint64_t started = clock_.Now();
    Run();
    const uint64_t elapsed = clock_.Now() - started;
    std::cout << "full upgrade of the small image set: " << elapsed << " ms of virtual time\n";

    EXPECT_EQ(exit_.exits, std::vector<int>{kExitUpgraded});
    const sim::ModemReport report = Modem().Report();
    EXPECT_TRUE(UpgradedKeepingItsNvItems(report));
    EXPECT_EQ(report.firmware.version, SmallImageSet{}.version);

    // Only the first Header().size() characters are compared, since the log of the run itself
    // follows them.
    EXPECT_EQ(view_.Log().Transcript(0).Text().substr(0, Header().size()), Header());
    EXPECT_EQ(Progress(), UpgradeProgress(NvRestoreMode::RfAndImei));
    EXPECT_EQ(view_.LoggedTexts().back().text, "Uppdatering klar!");
    EXPECT_TRUE(view_.finished_.empty());
    EXPECT_TRUE(ActionLogFiles().empty());
    EXPECT_FALSE(Line().IsBusy());

    // The job's start tick is taken a moment after the test's.
    const auto boxes = boxes_.ShownBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Gratulerar");
    EXPECT_EQ(boxes[0].icon, BoxIcon::Information);
    // Whole seconds are cut off, not rounded, so the job's slightly shorter time can fall into the
    // second before. If the test measures 61,000 ms and the job 60,990 ms, the test computes 61
    // and the box says 60; both are accepted.
    const auto seconds = static_cast<uint32_t>(elapsed / 1000);
    EXPECT_TRUE(boxes[0].text == SuccessText(seconds) || boxes[0].text == SuccessText(seconds - 1))
        << boxes[0].text;
}

// The modem is plugged into another socket at each of its restarts, so that it comes back
// elsewhere on the bus under new ports: the line knows it again by its ESN.
TEST_F(UpgradeJobTest, AModemThatComesBackInAnotherSocketIsFoundAgainByItsEsn) {
    sim::ModemConfig config;
    // Zero times means that the fault meets every request of this kind, so the modem moves at each
    // restart and not just at the first.
    config.faults.push_back(
        {.kind = RequestKind::Restart, .times = 0, .action = sim::FaultAction::Replug});
    PlugInReady(config);
    const std::string firstPlace = bench_.Claims().ClaimOf(0);

    Run();

    EXPECT_EQ(exit_.exits, std::vector<int>{kExitUpgraded});
    const sim::ModemReport report = Modem().Report();
    EXPECT_EQ(report.firmware.version, SmallImageSet{}.version);
    // With fewer than two restarts the line would not have been made to find the modem again more
    // than once.
    EXPECT_GE(report.restarts, 2u);
    EXPECT_NE(bench_.Claims().ClaimOf(0), firstPlace);
    EXPECT_EQ(view_.LoggedTexts().back().text, "Uppdatering klar!");
}

// The expected switch values for one pair of versions. Unlisted firmware gets down mode 1 at the
// start and 0 at the end, and autorun 0 and then 1; listed firmware gets the reverse. Each end
// follows the firmware running at that moment, so going from listed to unlisted gives down mode
// {0, 0} and autorun {1, 1}.
struct PolarityCase {
    const char* name;
    std::string factoryVersion;
    std::string newVersion;
    std::vector<uint32_t> downMode;  // at the start, then on the new firmware
    std::vector<uint32_t> autorun;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages,
// so it must stay in the namespace of PolarityCase.
void PrintTo(const PolarityCase& c, std::ostream* out) {
    *out << c.name;
}

class UpgradePolarityTest : public UpgradeJobTest,
                            public testing::WithParamInterface<PolarityCase> {};

TEST_P(UpgradePolarityTest, ListedFirmwareInvertsTheSwitchValues) {
    const PolarityCase& c = GetParam();
    // The image set has to carry the new version before the run starts, because the second value
    // of each switch depends on it.
    WriteSmallImageSet(images_, {.version = c.newVersion});
    PlugInReady({.factoryVersion = c.factoryVersion});

    Run();

    EXPECT_EQ(Values(RequestKind::DownMode), c.downMode);
    EXPECT_EQ(Values(RequestKind::Autorun), c.autorun);
    // The lists above show what was sent; these two lines show that the last value sent is the one
    // the modem is left with.
    EXPECT_EQ(Modem().Report().downMode, c.downMode.back());
    EXPECT_EQ(Modem().Report().autorun, c.autorun.back());
}

INSTANTIATE_TEST_SUITE_P(Versions, UpgradePolarityTest,
                         testing::Values(PolarityCase{"ListedToUnlisted",
                                                      "BD_NORDVIKDASTELV1.0.0B06",
                                                      "BD_NORDVIKDASTELV1.0.0B10",
                                                      {0, 0},
                                                      {1, 1}},
                                         PolarityCase{"UnlistedToListed",
                                                      "BD_NORDVIKDASTELV1.0.0B10",
                                                      "bd_nordvikdastelv1.0.0b07",
                                                      {1, 1},
                                                      {0, 0}},
                                         PolarityCase{"UnlistedToUnlisted",
                                                      "BD_NORDVIKDASTELV1.0.0B10",
                                                      "BD_NORDVIKDASTELV1.0.0B11",
                                                      {1, 0},
                                                      {0, 1}}),
                         [](const testing::TestParamInfo<PolarityCase>& info) {
                             // The name becomes part of the test's name, so each case needs its
                             // own, made of letters, digits or underscores.
                             return info.param.name;
                         });

class UpgradeNvModeTest : public UpgradeJobTest, public testing::WithParamInterface<NvRestoreMode> {
  protected:
    // Item 22 as the upgrade carries it over by itself.
    static sim::NvBytes Kept22(const sim::NvStore& before) {
        // The end of the range is exclusive, so bytes 22 to 49 become zero and the bytes before
        // and after them stay as they were.
        sim::NvBytes data = before.Read(22).data;
        std::fill(data.begin() + 22, data.begin() + 50, 0);
        return data;
    }
};

TEST_P(UpgradeNvModeTest, TheNvItemsAfterTheUpgradeFollowTheMode) {
    mode_ = GetParam();
    // The default file holds two items of its own.
    NvBackupRecords defaults = *NewNvBackupRecords();
    defaults[0] = {22, {}, 0};
    defaults[0].data.fill(0x22);
    defaults[1] = {550, {}, 0};
    defaults[1].data.fill(0x55);
    // This record is the end marker, not a third item. The restore walk still counts it, which is
    // why the DefaultFile case expects progress for 3 records: 82 three times, as 2 * 16 / 723 is
    // still 0.
    defaults[2] = {8000, {}, 0};
    const std::string defaultFile = (temp_.Path() / "default.nvm").string();
    nvFiles_.Write(defaultFile, defaults);
    CopyField(Line().Record().defaultNvFile, defaultFile);
    PlugInReady();
    // A copy taken before the run, since the upgrade changes the modem's NV items and the checks
    // below need the old values.
    const sim::NvStore before = Modem().Report().nvNow;

    Run();

    ASSERT_EQ(exit_.exits, std::vector<int>{kExitUpgraded});
    const sim::NvStore after = Modem().Report().nvNow;
    // The default file ends after two items.
    EXPECT_EQ(Progress(), UpgradeProgress(mode_, mode_ == NvRestoreMode::DefaultFile ? 3 : 716));
    // The backup file must exist in the two modes that make a backup and must be absent in the
    // others, so a stray file fails the test as well.
    EXPECT_EQ(std::filesystem::exists(Line().Record().nvBackupFilePath),
              mode_ == NvRestoreMode::RfOnly || mode_ == NvRestoreMode::RfAndImei);
    switch (mode_) {
        case NvRestoreMode::RfAndImei:
        case NvRestoreMode::RfOnly:
            for (const auto& [item, value] : before.Items()) {
                // RfOnly leaves out item 550, which therefore has to read back as all zero bytes
                // instead of its old value.
                const bool imeiSkipped = mode_ == NvRestoreMode::RfOnly && item == 550;
                EXPECT_EQ(after.Read(item).data,
                          imeiSkipped ? sim::NvBytes{} : before.Read(item).data)
                    << item;
            }
            break;
        case NvRestoreMode::NoBackup:
            // Without a backup, item 22 is the only one carried over, and with the bytes cleared
            // by Kept22(). The size check makes sure that nothing else was written.
            ASSERT_EQ(after.Items().size(), 1u);
            EXPECT_EQ(after.Read(22).data, Kept22(before));
            break;
        case NvRestoreMode::DefaultFile:
            ASSERT_EQ(after.Items().size(), 2u);
            EXPECT_EQ(after.Read(22).data, defaults[0].data);
            EXPECT_EQ(after.Read(550).data, defaults[1].data);
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, UpgradeNvModeTest,
                         testing::Values(NvRestoreMode::NoBackup, NvRestoreMode::RfOnly,
                                         NvRestoreMode::RfAndImei, NvRestoreMode::DefaultFile));

// NoBackup carries over item 22 alone, so once its reads have failed there is nothing left to
// write. The test expects an empty store and not a single NvWrite request, while the upgrade
// itself still succeeds.
TEST_F(UpgradeJobTest, AFailedReadOfItem22MeansItIsNotWrittenBack) {
    mode_ = NvRestoreMode::NoBackup;
    PlugInReady();
    Modem().AddFault({.kind = RequestKind::NvRead,
                      .item = 22,
                      .times = 3,
                      .action = sim::FaultAction::NvStatus,
                      .value = 5});

    Run();

    ASSERT_EQ(exit_.exits, std::vector<int>{kExitUpgraded});
    EXPECT_TRUE(Modem().Report().nvNow.Items().empty());
    EXPECT_EQ(Values(RequestKind::NvWrite), std::vector<uint32_t>{});
}

TEST_F(UpgradeJobTest, ASecondBootThatSucceedsOnItsThirdTryLetsTheOemStepFollow) {
    PlugInReady();
    // Each try of the step opens its image three times, and the link sends each open twice.
    Modem().AddFault({.kind = RequestKind::StreamOpen,
                      .first = 2,
                      .times = 12,
                      .action = sim::FaultAction::StreamError,
                      .value = 7});

    // One try of the step makes 3 * 2 = 6 open requests, so the 12 faults use up exactly two tries
    // and the third goes through.
    Run();

    EXPECT_EQ(exit_.exits, std::vector<int>{kExitUpgraded});
    const std::vector<std::string> texts = view_.Texts();
    const auto second = std::find(texts.begin(), texts.end(), "Download Secondbootloader file...");
    ASSERT_NE(second, texts.end());
    // The three texts after the step's heading are two failures, one for each spoiled try, and
    // then the heading of the OEM step. A third failure, or a repeated heading in between, would
    // break the match.
    EXPECT_EQ(
        std::vector<std::string>(second + 1, second + 4),
        (std::vector<std::string>{"enter Secondbootloader mode fail!",
                                  "enter Secondbootloader mode fail!", "Download OEM file..."}));
}

TEST_F(UpgradeJobTest, TheStarterRunsTheUpgradeAndItsEndWaitsUntilTheOtherLinesRunsHaveEnded) {
    PlugInReady();
    bench_.RegisterJob(LineOperation::Upgrade, UpgradeJob(services_));
    Line().SetBusy(false);  // the starter marks it busy itself
    // The test's thread takes part in virtual time, so that nothing moves on before both
    // threads run.
    clock_.Join();
    clock_.Attach();
    std::atomic<uint64_t> endedAt{0};
    bench_.Line(3).SetOperation(LineOperation::BackupNv);
    bench_.RegisterJob(LineOperation::BackupNv, {nullptr, [&](LineContext& context) {
                                                     // Long enough for the upgrade to reach its end
                                                     // first.
                                                     context.Wait(200'000);
                                                     context.Bench().Reporter().FinishLine(
                                                         3, "done", Outcome::BackupDone);
                                                     endedAt = clock_.Now();
                                                 }});

    ASSERT_TRUE(bench_.StartJob(3));
    ASSERT_TRUE(bench_.StartJob(0));
    exit_.Await(clock_);
    const uint64_t exitedAt = clock_.Now();
    clock_.Leave();

    EXPECT_EQ(exit_.exits, std::vector<int>{kExitUpgraded});
    EXPECT_GE(exitedAt, endedAt.load());
    EXPECT_GT(endedAt.load(), 0u);
}

TEST_F(UpgradeJobTest, TheStarterRefusesALineWithoutACompleteImageSet) {
    PlugInReady();
    bench_.RegisterJob(LineOperation::Upgrade, UpgradeJob(services_));
    Line().SetBusy(false);  // the starter marks it busy itself
    std::filesystem::remove(images_ / "amss.mbn");
    // Counted after the modem was plugged in and probed, so that only requests sent because of the
    // start attempt would make a difference.
    const size_t requests = Modem().Report().requests.size();

    std::string refusal;
    EXPECT_FALSE(bench_.StartJob(0, {}, &refusal));
    EXPECT_EQ(refusal, "amss.mbn in " + ImagesText() +
                           " cannot be opened: it is missing, or another program is writing it");
    // Gives a job started in spite of the refusal a second of virtual time in which its requests
    // would show up.
    clock_.Sleep(1000);
    EXPECT_EQ(Modem().Report().requests.size(), requests);
}

}  // namespace
}  // namespace varnholt
