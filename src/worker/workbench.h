#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "link/service_code.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "platform/serial_device.h"
#include "worker/line_context.h"
#include "worker/line_job.h"
#include "worker/line_reporter.h"
#include "worker/line_state.h"
#include "worker/message_boxes.h"
#include "worker/modem_claims.h"
#include "worker/pausable_thread.h"
#include "worker/replug_thread.h"
#include "worker/run_ends.h"
#include "worker/run_watcher.h"

namespace varnholt {

// The job a START runs on the line: an upgrade of a modem that needs repair repairs it.
LineOperation OperationToRun(const LineContext& context);

// The eight lines with their links, and the services their jobs and threads share: clock,
// registry, message boxes and the reporter (the view, attached once it exists). It starts jobs
// and runs the search threads, and pauses them and the re-plug thread for a job. Free of any user
// interface: the document owns it.
class Workbench {
  public:
    Workbench(Clock& clock, Registry& registry, SerialDeviceFactory& devices,
              const ServiceCode& serviceCode);
    // Ends the search threads and waits for every job thread. Display operations must no longer
    // wait for the destroying thread by then.
    ~Workbench();
    // The same, earlier: for an owner whose reporter must outlive every thread of the lines.
    void Shutdown();
    Workbench(const Workbench&) = delete;
    Workbench& operator=(const Workbench&) = delete;

    void Attach(LineReporter& reporter, MessageBoxes& boxes);

    LineContext& Line(int line) { return *lines_.at(line); }
    Clock& TheClock() { return clock_; }
    Registry& TheRegistry() { return registry_; }
    LineReporter& Reporter() { return *reporter_; }
    MessageBoxes& Boxes() { return *boxes_; }
    // The boxes of a line's job, which name the line when several lines run.
    MessageBoxes& BoxesOf(int line) { return lineBoxes_.at(line); }
    void NameLinesInBoxes(bool name) { nameLines_ = name; }
    ModemClaims& Claims() { return claims_; }
    // How each line's runs ended, and when the process ends because of them.
    RunEnds& Runs() { return runs_; }

    // Replaces the job of an operation. Repair is registered from the start.
    void RegisterJob(LineOperation operation, LineJob job);
    // What a search round shows instead of the version of a modem that answers DIAG but whose
    // last upgrade was cut off (the upgrade's START takes that run up); nothing for any other.
    // Set before the search threads start.
    using CutRunNotice = std::function<std::optional<std::string>(LineContext&)>;
    void SetCutRunNotice(CutRunNotice notice) { cutRunNotice_ = std::move(notice); }
    std::optional<std::string> CutRunText(LineContext& context) {
        return cutRunNotice_ ? cutRunNotice_(context) : std::nullopt;
    }

    // Starts the job of the line's operation (the repair instead of the upgrade when the line's
    // modem was seen stuck in download mode or the flash programmer): Ready, the job's check,
    // busy, Running, progress 0,
    // then the job's own thread, which first holds the line's search thread and the re-plug
    // thread between their rounds. The view's hook runs once the line is busy. False when
    // nothing was started, also while the line is busy or its last job has not returned; when
    // the job's check refused, its reason goes to the refusal. Never waits for another thread.
    bool StartJob(int line, const std::function<void()>& onBusy = {},
                  std::string* refusal = nullptr);
    bool AnyLineBusy();
    // Clearing the busy flag is the whole request; a job sees it where it looks.
    void RequestStop(int line) { Line(line).SetBusy(false); }
    // The worker's share of the end of a run, called on the job's thread (the view's EndLineRun
    // adds the display): resets the modem when the outcome asks for it, frees the line and lets
    // its search thread go on.
    void EndLineRun(int line, Outcome outcome, bool linkInDloadMode);

    // Starts the line's search thread; an earlier one ends at its next checkpoint.
    void StartSearch(int line);
    PausableThread* SearchThread(int line) { return search_.at(line).get(); }
    // The re-plug thread that the starter pauses; its owner keeps it alive as long as this.
    void AttachReplug(ReplugThread& replug) { replug_ = &replug; }

    // Whoever keeps a record of the runs; it must outlive every job thread.
    void AttachRunWatcher(RunWatcher& watcher) { watcher_ = &watcher; }
    void StationOpens();
    // The end of the line's run as it is reported, before the line is freed.
    void NoteRunEnd(int line, const RunEnding& ending);
    // Before the process ends: what the watcher was told is kept.
    void SettleRunRecords();

  private:
    struct JobThread {
        int line;
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void HoldThreadsFor(int line);
    bool JobRunsOn(int line) const;
    void JoinEndedJobs();

    Clock& clock_;
    Registry& registry_;
    LineReporter* reporter_ = nullptr;
    MessageBoxes* boxes_ = nullptr;
    bool nameLines_ = false;
    std::array<LineBoxes, kLineCount> lineBoxes_{
        LineBoxes{0, boxes_, nameLines_}, LineBoxes{1, boxes_, nameLines_},
        LineBoxes{2, boxes_, nameLines_}, LineBoxes{3, boxes_, nameLines_},
        LineBoxes{4, boxes_, nameLines_}, LineBoxes{5, boxes_, nameLines_},
        LineBoxes{6, boxes_, nameLines_}, LineBoxes{7, boxes_, nameLines_}};
    ModemClaims claims_;
    RunEnds runs_;
    std::array<std::unique_ptr<LineContext>, kLineCount> lines_;
    std::mutex jobsMutex_;
    std::map<LineOperation, LineJob> jobs_;
    std::vector<JobThread> jobThreads_;
    // Declared after the lines, so that the threads end before the lines go.
    std::array<std::unique_ptr<PausableThread>, kLineCount> search_;
    std::vector<std::unique_ptr<PausableThread>> retiredSearches_;
    ReplugThread* replug_ = nullptr;
    RunWatcher* watcher_ = nullptr;
    CutRunNotice cutRunNotice_;
};

}  // namespace varnholt
