#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "records/recorded_program_fixture.h"

namespace varnholt {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSimulatedImei = "356938035643809";

using RunRecordsTest = RecordedProgramFixture;

TEST_F(RunRecordsTest, AnUpgradeLeavesOnePassedRecordOfTheModemAndBothVersions) {
    OpenRecorded();
    RunJob();
    const std::vector<RunRecord> records = CloseAndList();

    ASSERT_EQ(exit_.Codes(), std::vector<int>{0});
    ASSERT_EQ(records.size(), 1u);
    const RunRecord& record = records[0];
    EXPECT_EQ(record.result, "passed");
    EXPECT_EQ(record.operation, "upgrade");
    EXPECT_EQ(record.line, 1);
    EXPECT_EQ(record.station, "test-station");
    EXPECT_EQ(record.programVersion, "9.9.9");
    EXPECT_EQ(record.imei, kSimulatedImei);
    EXPECT_TRUE(record.esn);
    EXPECT_EQ(record.firmwareBefore, "M6246B-NORDVIK-1.0.0B06");
    ASSERT_TRUE(record.firmwareAfter);
    EXPECT_NE(record.firmwareAfter, record.firmwareBefore);
    EXPECT_FALSE(record.outcomeClass) << "a successful upgrade ends without a class";
    EXPECT_FALSE(record.failureText);
    ASSERT_TRUE(record.durationS);
    // The simulated modem's two restarts of 8 s, in virtual time, in either pacing.
    EXPECT_GT(*record.durationS, 16.0) << "the upgrade's waits for the modem";
    ASSERT_TRUE(record.imageSetSha256);
    EXPECT_EQ(record.imageSetSha256->size(), 64u);
    ASSERT_TRUE(record.nvBackupSha256);
    EXPECT_GT(record.nvRead.value_or(0), 600);
    EXPECT_EQ(record.nvMissed, 0);
    EXPECT_GT(record.nvWrittenBack.value_or(0), 600);
    EXPECT_EQ(record.nvKept, 0);
    EXPECT_LE(*record.startedAt, *record.endedAt);
    EXPECT_TRUE(Notices().empty());
}

TEST_F(RunRecordsTest, AFailedRunKeepsItsFailureTextAndTheNextRunItsOwnRecord) {
    // Every write of item 90 refused through the first upgrade's restores.
    OpenRecorded({.faults = {{.kind = sim::RequestKind::NvWrite,
                              .item = 90,
                              .times = 12,
                              .action = sim::FaultAction::NvStatus,
                              .value = 4}}});
    RunJob();
    RunJob();
    const std::vector<RunRecord> records = CloseAndList();

    ASSERT_EQ(records.size(), 2u);
    const RunRecord& failed = records[1];  // newest first
    EXPECT_EQ(failed.result, "failed");
    EXPECT_EQ(failed.outcomeClass, 5);
    EXPECT_EQ(failed.failureText, "Restore NV fail!");
    EXPECT_EQ(failed.imei, kSimulatedImei);
    EXPECT_EQ(records[0].result, "passed");
    EXPECT_NE(records[0].runId, failed.runId);
}

TEST_F(RunRecordsTest, RunsThatAnEarlierProcessLeftRunningAreCutWhenTheStationOpens) {
    {
        std::string error;
        auto store = RecordStore::Open(database_, RecordStore::Access::ReadWrite, error);
        ASSERT_TRUE(store) << error;
        RunRecord killed;
        killed.runId = "killed";
        killed.startedAt = "2027-01-03T10:00:00Z";
        killed.result = "running";
        ASSERT_TRUE(store->Save(killed, error)) << error;
    }
    OpenRecorded();
    const std::vector<RunRecord> records = CloseAndList();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].result, "cut");
    EXPECT_TRUE(records[0].endedAt);
}

TEST_F(RunRecordsTest, EightLinesEndingAtOnceLeaveEightRecords) {
    OpenRecorded();
    std::vector<std::thread> lines;
    for (int line = 0; line < kLineCount; ++line) {
        lines.emplace_back([this, line] {
            LineContext& context = application_->Doc().Bench().Line(line);
            records_->RunBegins(context, LineOperation::BackupNv);
            records_->RunEnds(context, {"备份NV区成功", Outcome::BackupDone});
        });
    }
    for (std::thread& line : lines) {
        line.join();
    }
    const std::vector<RunRecord> records = CloseAndList();
    ASSERT_EQ(records.size(), 8u);
    std::set<int64_t> seen;
    for (const RunRecord& record : records) {
        EXPECT_EQ(record.result, "passed");
        seen.insert(*record.line);
    }
    EXPECT_EQ(seen.size(), 8u);
}

struct EndingCase {
    std::optional<Outcome> outcome;
    bool stopRequested;  // the line's busy flag cleared before the end
    const char* result;
    bool failureText;
};

TEST_F(RunRecordsTest, AnEndingGivesTheResultByItsClassAndWhetherTheLineWasStopped) {
    const EndingCase cases[] = {
        {.outcome = std::nullopt, .stopRequested = false, .result = "passed", .failureText = false},
        {.outcome = Outcome::RestoreDone,
         .stopRequested = false,
         .result = "passed",
         .failureText = false},
        {.outcome = Outcome::Failed,
         .stopRequested = false,
         .result = "failed",
         .failureText = true},
        {.outcome = Outcome::Stopped,
         .stopRequested = false,
         .result = "stopped",
         .failureText = true},
        // A stop seen by the image programming ends in its generic failure, class 4.
        {.outcome = Outcome::ProgrammingFailed,
         .stopRequested = true,
         .result = "stopped",
         .failureText = true},
    };
    OpenRecorded();
    LineContext& context = application_->Doc().Bench().Line(5);
    for (const EndingCase& c : cases) {
        context.SetBusy(true);
        records_->RunBegins(context, LineOperation::Upgrade);
        context.SetBusy(!c.stopRequested);
        records_->RunEnds(context, {"the end", c.outcome});
    }
    context.SetBusy(false);
    std::vector<RunRecord> records = CloseAndList();
    ASSERT_EQ(records.size(), std::size(cases));
    std::reverse(records.begin(), records.end());
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].result, cases[i].result) << i;
        EXPECT_EQ(records[i].failureText.has_value(), cases[i].failureText) << i;
        EXPECT_EQ(records[i].outcomeClass.has_value(), cases[i].outcome.has_value()) << i;
    }
}

TEST_F(RunRecordsTest, ADatabaseThatCannotBeWrittenIsNamedOnceAndTheJobGoesOn) {
    std::ofstream(temp_.Path() / "taken");  // a file where the database's folder should be
    database_ = Utf8FromPath(temp_.Path() / "taken" / "records.sqlite");
    OpenRecorded();
    RunJob();
    CloseRecorded();

    EXPECT_EQ(exit_.Codes(), std::vector<int>{0});
    const std::vector<std::string> notices = Notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find(database_), std::string::npos) << notices[0];
    EXPECT_NE(notices[0].find("jobs go on"), std::string::npos) << notices[0];
}

}  // namespace
}  // namespace varnholt
