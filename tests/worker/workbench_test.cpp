#include "worker/workbench.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include "line_bench.h"
#include "worker/modem_control.h"

namespace varnholt {
namespace {

using Call = RecordingReporter::Call;
using sim::RequestKind;

// A job that notes its line, works for a while and ends its run as a backup job does.
struct NotingJob {
    // The bench keeps a lambda that holds this object's address, so the object must stay in place
    // until its run has ended. The null in front of it is the slot for a check that may refuse the
    // start; with none, StartJob goes ahead.
    void Register(Workbench& bench, LineOperation operation) {
        bench.RegisterJob(operation, {nullptr, [this](LineContext& context) {
                                          {
                                              // Jobs of two lines may note themselves at once. The
                                              // lock ends with this block, before the wait, so one
                                              // job's working time does not hold up the other.
                                              std::lock_guard lock(mutex);
                                              lines.push_back(context.Line());
                                          }
                                          context.Wait(workMs);
                                          // Read only after the wait, so that a stop requested
                                          // during the work shows up here as false.
                                          busyWhenLooking = context.IsBusy();
                                          context.Bench().Reporter().FinishLine(
                                              context.Line(), "done", Outcome::BackupDone);
                                      }});
    }

    uint32_t workMs = 1000;
    std::mutex mutex;
    std::vector<int> lines;
    std::atomic<bool> busyWhenLooking{false};
};

TEST(StartJob, TwoStartsCloseTogetherGiveEachJobItsOwnLine) {
    LineBench lab;
    NotingJob job;
    job.Register(lab.bench, LineOperation::BackupNv);
    lab.Line(2).SetOperation(LineOperation::BackupNv);
    lab.Line(5).SetOperation(LineOperation::BackupNv);

    ASSERT_TRUE(lab.bench.StartJob(2));
    lab.clock.Sleep(100);
    ASSERT_TRUE(lab.bench.StartJob(5));
    lab.clock.Sleep(5000);

    EXPECT_EQ(job.lines, (std::vector<int>{2, 5}));
    EXPECT_FALSE(lab.Line(2).IsBusy());
    EXPECT_FALSE(lab.Line(5).IsBusy());
    std::vector<Call> line2;
    for (const Call& call : lab.reporter.Calls()) {
        if (call.line == 2) {
            line2.push_back(call);
        }
    }
    // The 0 is reported before the job is accepted, as the refused start further down shows; the 1
    // comes only for a job that runs. FinishLine is the job's own call, while EndLineRun follows
    // it without the job asking.
    EXPECT_EQ(line2, (std::vector<Call>{{"SetLineState", 2, "", 0},
                                        {"SetLineState", 2, "", 1},
                                        {"ShowProgress", 2, "", 0},
                                        {"FinishLine", 2, "done", 1},
                                        {"EndLineRun", 2, "", 1}}));
}

TEST(StartJob, AStopRequestIsSeenOnlyWhereTheJobLooks) {
    LineBench lab;
    NotingJob job;
    job.workMs = 10000;
    job.Register(lab.bench, LineOperation::Upgrade);
    ASSERT_TRUE(lab.bench.StartJob(0));
    lab.clock.Sleep(2000);

    lab.bench.RequestStop(0);
    EXPECT_TRUE(lab.reporter.Calls("FinishLine").empty());  // still working
    EXPECT_FALSE(lab.bench.StartJob(0));                    // and still using the line's links
    // Takes the clock from 2000 to 12000 ms, enough for the whole 10000 ms of work. A single
    // FinishLine then also proves that the second StartJob began no run of its own.
    lab.clock.Sleep(10000);
    EXPECT_FALSE(job.busyWhenLooking);
    EXPECT_EQ(lab.reporter.Calls("FinishLine").size(), 1u);
}

TEST(StartJob, ARefusedCheckStartsNothing) {
    LineBench lab;
    bool checked = false;
    // Text returned by the check refuses the start and comes back to the caller through the
    // refusal argument. The job function fails the test if it is ever entered.
    lab.bench.RegisterJob(LineOperation::RestoreNv, {[&](LineContext&) {
                                                         checked = true;
                                                         return "no modem";
                                                     },
                                                     [](LineContext&) { FAIL(); }});
    lab.Line().SetOperation(LineOperation::RestoreNv);

    std::string refusal;
    EXPECT_FALSE(lab.bench.StartJob(0, {}, &refusal));
    EXPECT_TRUE(checked);
    EXPECT_EQ(refusal, "no modem");
    EXPECT_FALSE(lab.Line().IsBusy());
    EXPECT_EQ(lab.reporter.Calls(), (std::vector<Call>{{"SetLineState", 0, "", 0}}));
}

TEST(StartJob, TheRepairJobEndsItsRunAtOnce) {
    LineBench lab;
    auto modem = lab.Plug();
    // No job is registered here, so the one that runs is the bench's own for this operation.
    lab.Line().SetOperation(LineOperation::Repair);

    ASSERT_TRUE(lab.bench.StartJob(0));
    lab.clock.Sleep(100);
    EXPECT_FALSE(lab.Line().IsBusy());
    EXPECT_EQ(lab.reporter.Calls("FinishLine").size(), 1u);
    EXPECT_TRUE(modem.Report().requests.empty());
}

// The operation chosen for the line, the state its phone was seen in, and the operation whose job
// must run. An upgrade with NeedsRepair runs Repair, but a backup with the same state stays a
// backup.
struct ChosenJobCase {
    LineOperation operation;
    PhoneState phone;
    LineOperation runs;
};

// START on a modem seen stuck half-way repairs it; any other choice of the line stays its own.
TEST(StartJob, AModemThatNeedsRepairGetsTheRepairInsteadOfTheUpgrade) {
    const std::vector<ChosenJobCase> cases = {
        {LineOperation::Upgrade, PhoneState::Answered, LineOperation::Upgrade},
        {LineOperation::Upgrade, PhoneState::NeedsRepair, LineOperation::Repair},
        {LineOperation::BackupNv, PhoneState::NeedsRepair, LineOperation::BackupNv},
    };
    for (const ChosenJobCase& c : cases) {
        LineBench lab;
        // A NotingJob holds a mutex and an atomic, so it can't be copied or moved. The map builds
        // each one in place and never relocates it, which keeps the address held by its lambda
        // valid.
        std::map<LineOperation, NotingJob> jobs;
        for (LineOperation operation :
             {LineOperation::Upgrade, LineOperation::Repair, LineOperation::BackupNv}) {
            jobs[operation].Register(lab.bench, operation);
        }
        lab.Line().SetOperation(c.operation);
        lab.Line().SetPhoneState(c.phone);

        ASSERT_TRUE(lab.bench.StartJob(0));
        lab.clock.Sleep(2000);
        for (auto& [operation, job] : jobs) {
            // All three jobs are checked, so a run of the wrong job fails as surely as a missing
            // one.
            EXPECT_EQ(job.lines.size(), operation == c.runs ? 1u : 0u)
                << "operation " << static_cast<int>(operation) << " on a line set to "
                << static_cast<int>(c.operation) << " with phone state "
                << static_cast<int>(c.phone);
        }
    }
}

TEST(StartJob, TheSearchThreadRestsWhileTheJobRunsAndGoesOnAfterIt) {
    LineBench lab;
    auto modem = lab.bus.AddModem({});
    NotingJob job;
    job.workMs = 20000;
    job.Register(lab.bench, LineOperation::Upgrade);
    lab.bench.StartSearch(0);
    lab.clock.Sleep(3000);

    ASSERT_TRUE(lab.bench.StartJob(0));
    lab.clock.Sleep(5000);  // the round under way ends first
    EXPECT_TRUE(lab.bench.SearchThread(0)->IsPaused());
    // The baseline is taken at 8000 ms, when the search is known to be paused. The next look, at
    // 18000 ms, still falls within the job's 20000 ms of work.
    const size_t probes = Seen(modem, RequestKind::DiagBuildId).size();
    lab.clock.Sleep(10000);
    EXPECT_EQ(Seen(modem, RequestKind::DiagBuildId).size(), probes);

    lab.clock.Sleep(10000);  // the job has ended its run
    EXPECT_FALSE(lab.bench.SearchThread(0)->IsPaused());
    lab.clock.Sleep(3000);
    EXPECT_GT(Seen(modem, RequestKind::DiagBuildId).size(), probes);
}

class CodesOfExit : public ProcessExit {
  public:
    void Exit(int exitCode, const std::string&) override { codes.push_back(exitCode); }
    std::vector<int> codes;
};

// Line 1 passes an upgrade and its box is answered while line 2 still runs; line 2 then fails,
// frees its line and waits a long time for its box to be answered. The process must wait for
// that box and end as a failure.
TEST(RunEnds, APassedUpgradeEndsTheProcessOnlyAfterEveryOtherRunAndItsBox) {
    LineBench lab;
    CodesOfExit exit;
    lab.bench.RegisterJob(LineOperation::Upgrade,
                          {nullptr, [&](LineContext& context) {
                               if (context.Line() == 0) {
                                   context.Wait(1000);
                                   context.SetBusy(false);
                                   context.Bench().Runs().Decide(0, RunResult::Passed);
                                   context.Bench().Runs().EndProcessOnceIdle(0, exit);
                                   return;
                               }
                               context.Wait(5000);
                               context.Bench().Reporter().FinishLine(1, "lost", Outcome::Failed);
                               context.Wait(60000);  // the box is open
                           }});
    ASSERT_TRUE(lab.bench.StartJob(0));
    ASSERT_TRUE(lab.bench.StartJob(1));
    lab.clock.Sleep(30000);
    EXPECT_FALSE(lab.Line(1).IsBusy()) << "the failed line is free while its box is open";
    EXPECT_TRUE(exit.codes.empty()) << "the process ended under line 2's open box";
    lab.clock.Sleep(40000);
    EXPECT_EQ(exit.codes, std::vector<int>{kExitJobFailed});
}

struct EndCase {
    Outcome outcome;
    bool resets;
};

TEST(EndLineRun, ResetsTheModemOnlyForTheOutcomesThatAskForIt) {
    const std::vector<EndCase> cases = {
        {Outcome::RestoreDone, true},       {Outcome::BackupDone, false},
        {Outcome::Stopped, true},           {Outcome::FailedNoReset, false},
        {Outcome::ProgrammingFailed, true}, {Outcome::Failed, false}};
    for (const EndCase& c : cases) {
        LineBench lab;
        auto modem = lab.Plug();
        // EndLineRun is called here without a job before it, so the test itself provides what a
        // run would leave: an open port to carry the reset, and a busy line.
        ASSERT_TRUE(OpenDiagPort(lab.Line(), 5));
        lab.Line().SetBusy(true);

        lab.bench.EndLineRun(0, c.outcome, false);
        EXPECT_EQ(Seen(modem, RequestKind::DiagReset).size(), c.resets ? 1u : 0u)
            << static_cast<int>(c.outcome);
        EXPECT_FALSE(lab.Line().IsBusy());
    }
}

}  // namespace
}  // namespace varnholt
