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

void Succeed(LineContext& context, UpgradeServices& services, uint32_t startTick) {
    const std::string text =
        SuccessText(ElapsedSeconds(startTick, context.Bench().TheClock().TickCount()));
    ShowLineProgress(context, 100);
    LogStatus(context, "Uppdatering klar!");
    context.Bench().NoteRunEnd(context.Line(), {"Uppdatering klar!", std::nullopt});
    context.Bench().Runs().Decide(context.Line(), RunResult::Passed);
    // PASS while the box is open: a row then has nothing left to press.
    context.Bench().Reporter().SetLineState(context.Line(), LineState::Passed);
    context.SetBusy(false);
    ShowSuccessBox(context.Bench().BoxesOf(context.Line()), text);
    context.Bench().Runs().EndProcessOnceIdle(context.Line(), services.processExit);
}

}  // namespace

void EndUpgradeRun(LineContext& context, const UpgradeEnd& end) {
    context.Bench().Reporter().FinishLine(context.Line(), end.text, end.outcome);
    if (end.errorBox) {
        ShowUpgradeErrorBox(context.Bench().BoxesOf(context.Line()));
    } else {
        context.Bench().Reporter().SetLineState(context.Line(), LineState::Failed);
    }
}

void RefuseGeneratedImageSet(LineContext& context, std::string refusal) {
    EndUpgradeRun(context, {std::move(refusal), Outcome::Failed, false});
    // Nothing was sent to the modem: the run counts as a refused START.
    context.Bench().Runs().Decide(context.Line(), RunResult::Refused);
    ShowGeneratedImageSetRefusal(context.Bench().BoxesOf(context.Line()));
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
        RefuseGeneratedImageSet(context, std::move(refusal));
        return;
    }
    UpgradeRun run(context, services);
    if (std::optional<FoundJournal> cut = FindCutRun(context, KeyOfLineModem(context, true))) {
        run.Resume(std::move(*cut));
    }
    const std::optional<UpgradeEnd> end = run.TakeUpFrom(ModemStage::Firmware);
    run.EndJournal(!end);
    if (end) {
        EndUpgradeRun(context, *end);
    } else {
        Succeed(context, services, run.StartTick());
    }
}

}  // namespace varnholt
