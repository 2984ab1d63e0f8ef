#include "worker/workbench.h"

#include <algorithm>
#include <utility>

#include "link/at_channel.h"
#include "link/phone_link.h"
#include "platform/clock_thread.h"
#include "worker/modem_control.h"
#include "worker/search_thread.h"

namespace varnholt {

namespace {

// Does nothing to the modem, but still ends through FinishLine so that the line is free again.
LineJob RepairJob() {
    return {nullptr, [](LineContext& context) {
                context.Bench().Reporter().FinishLine(context.Line(), "Repair is not available",
                                                      Outcome::Failed);
            }};
}

}  // namespace

// A modem seen stuck half-way through an upgrade is repaired by START: the upgrade could not
// even begin on a modem that answers no DIAG.
LineOperation OperationToRun(const LineContext& context) {
    const LineOperation operation = context.Operation();
    return operation == LineOperation::Upgrade && context.GetPhoneState() == PhoneState::NeedsRepair
               ? LineOperation::Repair
               : operation;
}

Workbench::Workbench(Clock& clock, Registry& registry, SerialDeviceFactory& devices,
                     const ServiceCode& serviceCode)
    : clock_(clock), registry_(registry) {
    for (int line = 0; line < kLineCount; ++line) {
        auto link = std::make_unique<PhoneLink>(devices.Create(), clock);
        link->SetServiceCode(serviceCode);
        lines_[line] = std::make_unique<LineContext>(
            *this, line, std::move(link), std::make_unique<AtChannel>(devices.Create(), clock));
    }
    jobs_[LineOperation::Repair] = RepairJob();
    runs_.BeforeProcessEnd([this] { SettleRunRecords(); });
}

Workbench::~Workbench() {
    Shutdown();
}

void Workbench::Shutdown() {
    {
        ParkedScope parked(clock_);
        for (auto& job : jobThreads_) {
            job.thread.join();
        }
        jobThreads_.clear();
    }
    for (auto& search : search_) {
        search.reset();
    }
    retiredSearches_.clear();
}

bool Workbench::AnyLineBusy() {
    for (const auto& line : lines_) {
        if (line->IsBusy()) {
            return true;
        }
    }
    return false;
}

void Workbench::Attach(LineReporter& reporter, MessageBoxes& boxes) {
    reporter_ = &reporter;
    boxes_ = &boxes;
}

void Workbench::RegisterJob(LineOperation operation, LineJob job) {
    std::lock_guard lock(jobsMutex_);
    jobs_[operation] = std::move(job);
}

bool Workbench::StartJob(int line, const std::function<void()>& onBusy, std::string* refusal) {
    LineContext& context = Line(line);
    LineJob job;
    LineOperation operation{};
    {
        std::lock_guard lock(jobsMutex_);
        // Two jobs must never share a line's links: a stopped job runs on until it looks.
        if (context.IsBusy() || JobRunsOn(line)) {
            return false;
        }
        reporter_->SetLineState(line, LineState::Ready);
        operation = OperationToRun(context);
        auto found = jobs_.find(operation);
        if (found == jobs_.end()) {
            return false;
        }
        job = found->second;
    }
    if (std::string refused = job.check ? job.check(context) : ""; !refused.empty()) {
        runs_.Decide(line, RunResult::Refused);
        if (refusal != nullptr) {
            *refusal = std::move(refused);
        }
        return false;
    }
    context.SetBusy(true);
    runs_.Open(line);
    claims_.BeginJob(line);
    if (onBusy) {
        onBusy();
    }
    reporter_->SetLineState(line, LineState::Running);
    reporter_->ShowProgress(line, 0);

    std::lock_guard lock(jobsMutex_);
    JoinEndedJobs();
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread =
        StartClockThread(clock_, [this, &context, run = std::move(job.run), done, operation] {
            HoldThreadsFor(context.Line());
            if (watcher_) {
                watcher_->RunBegins(context, operation);
            }
            run(context);
            if (watcher_) {
                watcher_->RunReturns(context);
            }
            claims_.EndJob(context.Line());
            runs_.Close(context.Line());
            done->store(true);
        });
    jobThreads_.push_back({line, std::move(thread), std::move(done)});
    return true;
}

// On the job's thread, never the starter's: a search round may be waiting for the view's thread
// to show its result, and the view's thread never waits for anyone.
void Workbench::HoldThreadsFor(int line) {
    if (search_[line]) {
        search_[line]->Pause();
    }
    if (replug_) {
        replug_->Pause();
    }
}

bool Workbench::JobRunsOn(int line) const {
    return std::any_of(jobThreads_.begin(), jobThreads_.end(), [line](const JobThread& job) {
        return job.line == line && !job.done->load();
    });
}

void Workbench::JoinEndedJobs() {
    std::erase_if(jobThreads_, [](JobThread& job) {
        if (!job.done->load()) {
            return false;
        }
        job.thread.join();  // it has nothing left to do but leave
        return true;
    });
}

void Workbench::EndLineRun(int line, Outcome outcome, bool linkInDloadMode) {
    LineContext& context = Line(line);
    runs_.Decide(line, OutcomePasses(outcome) ? RunResult::Passed : RunResult::Failed);
    if (OutcomeResetsModem(outcome)) {
        ResetModem(context, linkInDloadMode);
    }
    context.SetBusy(false);
    if (search_[line]) {
        search_[line]->Resume();
    }
}

void Workbench::StationOpens() {
    if (watcher_) {
        watcher_->StationOpens();
    }
}

void Workbench::NoteRunEnd(int line, const RunEnding& ending) {
    if (watcher_) {
        watcher_->RunEnds(Line(line), ending);
    }
}

void Workbench::SettleRunRecords() {
    if (watcher_) {
        ParkedScope parked(clock_);
        watcher_->Settle();
    }
}

void Workbench::StartSearch(int line) {
    if (search_[line]) {
        // Its round may be waiting for the view's thread, which is this one: let it end later.
        search_[line]->RequestStop();
        retiredSearches_.push_back(std::move(search_[line]));
    }
    claims_.Activate(line);
    search_[line] = std::make_unique<PausableThread>(clock_);
    PausableThread& thread = *search_[line];
    LineContext& context = Line(line);
    thread.Start([&context, &thread] { RunSearchRounds(context, thread); });
}

}  // namespace varnholt
