#include "worker/run_ends.h"

#include <gtest/gtest.h>

#include <vector>

namespace varnholt {
namespace {

class CountedExit : public ProcessExit {
  public:
    void Exit(int exitCode, const std::string&) override { codes.push_back(exitCode); }
    std::vector<int> codes;
};

// One step of several lines' runs, in the order the threads take them.
struct Step {
    enum Kind { Open, Decide, Close, PassedUpgradeEnds } kind;
    int line;
    RunResult result = RunResult::Passed;
};

struct RunEndsCase {
    const char* name;
    std::vector<Step> steps;
    // The exits made, and when none: the code a close would take.
    std::vector<int> exits;
    int code;
};

void PrintTo(const RunEndsCase& c, std::ostream* out) {
    *out << c.name;
}

class RunEndsTest : public testing::TestWithParam<RunEndsCase> {};

TEST_P(RunEndsTest, TheProcessEndsOnceEveryRunHasClosedWithTheWorstLastResult) {
    RunEnds runs;
    CountedExit exit;
    for (const Step& step : GetParam().steps) {
        switch (step.kind) {
            case Step::Open:
                runs.Open(step.line);
                break;
            case Step::Decide:
                runs.Decide(step.line, step.result);
                break;
            case Step::Close:
                runs.Close(step.line);
                break;
            case Step::PassedUpgradeEnds:
                runs.Decide(step.line, RunResult::Passed);
                runs.EndProcessOnceIdle(step.line, exit);
                break;
        }
    }
    EXPECT_EQ(exit.codes, GetParam().exits);
    EXPECT_EQ(runs.ExitCode(), GetParam().code);
}

using S = Step;
constexpr auto kFailed = RunResult::Failed;
constexpr auto kRefused = RunResult::Refused;

INSTANTIATE_TEST_SUITE_P(
    Cases, RunEndsTest,
    testing::Values(
        RunEndsCase{"NothingRan", {}, {}, kExitNothingRun},
        RunEndsCase{"OneUpgradePasses", {{S::Open, 0}, {S::PassedUpgradeEnds, 0}}, {0}, 0},
        // The other line's failure comes after the first line's box was answered: the process
        // waits for that line's box too, and ends as a failure.
        RunEndsCase{"AFailureAfterAnotherLinePassed",
                    {{S::Open, 0},
                     {S::Open, 1},
                     {S::PassedUpgradeEnds, 0},
                     {S::Decide, 1, kFailed},
                     {S::Close, 1}},
                    {kExitJobFailed},
                    kExitJobFailed},
        RunEndsCase{
            "AFailedLineWhoseBoxIsOpenHoldsTheEnd",
            {{S::Open, 0}, {S::Open, 1}, {S::Decide, 1, kFailed}, {S::PassedUpgradeEnds, 0}},
            {},
            kExitJobFailed},
        RunEndsCase{
            "EveryLinePasses",
            {{S::Open, 0}, {S::Open, 3}, {S::PassedUpgradeEnds, 3}, {S::PassedUpgradeEnds, 0}},
            {0},
            0},
        // The line's last run counts: a failure mended by a rerun is not a failure any more.
        RunEndsCase{"ARerunPasses",
                    {{S::Open, 0},
                     {S::Decide, 0, kFailed},
                     {S::Close, 0},
                     {S::Open, 0},
                     {S::PassedUpgradeEnds, 0}},
                    {0},
                    0},
        RunEndsCase{
            "ARefusedRunIsStartRefused",
            {{S::Open, 0}, {S::Decide, 0, kFailed}, {S::Decide, 0, kRefused}, {S::Close, 0}},
            {},
            kExitStartRefused},
        RunEndsCase{"AJobWithoutVerdictFailed", {{S::Open, 2}, {S::Close, 2}}, {}, kExitJobFailed},
        // A backup or a restore never ends the process by itself.
        RunEndsCase{"APassedBackupLeavesTheProcessAlone",
                    {{S::Open, 0}, {S::Decide, 0}, {S::Close, 0}},
                    {},
                    kExitUpgraded}),
    [](const testing::TestParamInfo<RunEndsCase>& info) { return std::string(info.param.name); });

TEST(RunEndsWatch, EachClosedRunIsToldOnceWithItsResult) {
    RunEnds runs;
    std::vector<std::pair<int, RunResult>> told;
    runs.Watch([&](int line, RunResult result) { told.emplace_back(line, result); });
    runs.Open(4);
    runs.Decide(4, RunResult::Failed);
    runs.Close(4);
    runs.Close(4);  // a passed upgrade's run closes before its thread has returned
    EXPECT_EQ(told, (std::vector<std::pair<int, RunResult>>{{4, RunResult::Failed}}));
}

}  // namespace
}  // namespace varnholt
