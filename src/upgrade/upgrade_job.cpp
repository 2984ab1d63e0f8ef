#include "upgrade/upgrade_job.h"

#include "imageset/check_image_set.h"
#include "imageset/generated_image_set.h"
#include "upgrade/upgrade_elapsed.h"
#include "upgrade/upgrade_run.h"
#include "worker/line_context.h"
#include "worker/line_record.h"
#include "worker/line_status.h"
#include "worker/message_boxes.h"
#include "worker/workbench.h"

namespace varnholt {
namespace {

// How often the end of the process looks whether the other lines have finished their runs.
constexpr uint32_t kIdlePollMs = 1000;

bool OtherLinesBusy(LineContext& context) {
    for (int line = 0; line < kLineCount; ++line) {
        if (line != context.Line() && context.Bench().Line(line).IsBusy()) {
            return true;
        }
    }
    return false;
}

// Ending the process would cut off the modems of other lines in the middle of their runs, so
// it waits until every other line is idle.
void EndProcessWhenOtherLinesIdle(LineContext& context, ProcessExit& processExit) {
    while (OtherLinesBusy(context)) {
        context.Wait(kIdlePollMs);
    }
    context.Bench().SettleRunRecords();
    processExit.Exit(kExitUpgraded, "");
}

void Succeed(LineContext& context, UpgradeServices& services, uint32_t startTick) {
    const std::string text =
        SuccessText(ElapsedSeconds(startTick, context.Bench().TheClock().TickCount()));
    ShowLineProgress(context, 100);
    LogStatus(context, "Uppdatering klar!");
    context.Bench().NoteRunEnd(context.Line(), {"Uppdatering klar!", std::nullopt});
    context.SetBusy(false);
    ShowSuccessBox(context.Bench().Boxes(), text);
    // After the box, so that whoever waits for the line to end (the terminal's --yes) sees the
    // box first; a row per line then reads PASS until the process ends.
    context.Bench().Reporter().SetLineState(context.Line(), LineState::Passed);
    EndProcessWhenOtherLinesIdle(context, services.processExit);
}

}  // namespace

void EndUpgradeRun(LineContext& context, const UpgradeEnd& end) {
    context.Bench().Reporter().FinishLine(context.Line(), end.text, end.outcome);
    if (end.errorBox) {
        ShowUpgradeErrorBox(context.Bench().Boxes());
    } else {
        context.Bench().Reporter().SetLineState(context.Line(), LineState::Failed);
    }
}

LineJob UpgradeJob(UpgradeServices& services) {
    return {[&services](LineContext& context) {
                return CheckImageSet(services.files, {RecordText(context.Record().imageFolder),
                                                      context.GetPhoneState()});
            },
            [&services](LineContext& context) { RunUpgradeJob(context, services); }};
}

void RunUpgradeJob(LineContext& context, UpgradeServices& services) {
    if (std::string refusal = GeneratedImageSetRefusal(context); !refusal.empty()) {
        EndUpgradeRun(context, {std::move(refusal), Outcome::Failed, false});
        ShowGeneratedImageSetRefusal(context.Bench().Boxes());
        return;
    }
    UpgradeRun run(context, services);
    std::optional<UpgradeEnd> end = run.Prepare();
    if (!end) {
        end = run.ProgramAndRecover();
    }
    if (end) {
        EndUpgradeRun(context, *end);
    } else {
        Succeed(context, services, run.StartTick());
    }
}

}  // namespace varnholt
