#include "upgrade/repair_job.h"

#include <cstdio>

#include "imageset/check_image_set.h"
#include "imageset/generated_image_set.h"
#include "nv/nv_backup_file.h"
#include "nv/nv_identity.h"
#include "nv/nv_item_list.h"
#include "platform/utf8_path.h"
#include "upgrade/upgrade_elapsed.h"
#include "upgrade/upgrade_run.h"
#include "worker/line_record.h"
#include "worker/line_status.h"
#include "worker/message_boxes.h"
#include "worker/modem_control.h"
#include "worker/modem_ports.h"
#include "worker/modem_stage.h"

namespace varnholt {
namespace {

// How long the search for the modem goes on, and how long it waits between its rounds: long
// enough for the operator to plug the modem out and in again.
constexpr uint32_t kSearchLimitMs = 180000;
constexpr uint32_t kSearchRoundWaitMs = 2000;

// Nothing when no modem answered in time or the line was asked to stop, or when `refusal` says
// why nothing may be sent to the modem that was found.
std::optional<ModemStage> FindModemInAnyStage(LineContext& context, std::string& refusal) {
    Clock& clock = context.Bench().TheClock();
    const uint32_t start = clock.TickCount();
    for (;;) {
        // A modem out of its firmware has no AT port: an earlier one must not be taken for it.
        context.SetDataPort(0);
        if (FindModemPorts(context)) {
            refusal = GeneratedImageSetRefusal(context);
            if (!refusal.empty()) {
                return std::nullopt;
            }
            if (OpenDiagPort(context, context.DiagPort())) {
                context.Bench().Reporter().ShowDiagPort(context.Line());
                if (std::optional<ModemStage> stage = ProbeModemStage(context)) {
                    return stage;
                }
            }
        }
        const uint32_t elapsed = clock.TickCount() - start;
        if (elapsed >= kSearchLimitMs || !context.IsBusy()) {
            return std::nullopt;
        }
        char text[160];
        std::snprintf(text, sizeof text,
                      "Repair: no modem answers; plug the modem out and in again (%u s left)",
                      (kSearchLimitMs - elapsed) / 1000);
        LogStatus(context, text);
        context.Wait(kSearchRoundWaitMs);
    }
}

const char* StageText(ModemStage stage) {
    switch (stage) {
        case ModemStage::Firmware:
            return "Repair: the modem runs its firmware";
        case ModemStage::Download:
            return "Repair: the modem is in download mode";
        case ModemStage::Programmer:
            return "Repair: the modem runs the flash programmer";
    }
    return "";
}

// A modem that still runs its firmware may hold damaged NV items: its backup goes to a dated
// copy, so that the line's last good backup is the one restored.
void KeepLastGoodBackup(LineContext& context, UpgradeServices& services, UpgradeRun& run) {
    const std::string path = RecordText(context.Record().nvBackupFilePath);
    try {
        if (!services.nvFiles.Read(path, *NewNvBackupRecords())) {
            return;
        }
    } catch (const FileException&) {
        return;  // no good backup yet: this one becomes it
    }
    const std::string aside = Utf8FromPath(services.nvFiles.DatedCopyPath(
        PathFromUtf8(path), IdentityNamePart(ReadModemIdentity(context.Link()))));
    LogStatus(context,
              "Repair: the NV backup of this run goes to " + aside + "; " + path + " is restored");
    run.BackUpNvItemsAside(aside);
}

// A cut run's modem gets its journaled backup back; any other the line's own, kept from this
// run's backup of a modem that still runs its firmware.
void PrepareRun(ModemStage stage, LineContext& context, UpgradeServices& services,
                UpgradeRun& run) {
    if (std::optional<FoundJournal> cut =
            FindCutRun(context, KeyOfLineModem(context, stage == ModemStage::Firmware))) {
        run.Resume(std::move(*cut));
    } else if (stage == ModemStage::Firmware) {
        KeepLastGoodBackup(context, services, run);
    } else {
        run.OpenRepairJournal();
    }
}

void Succeed(LineContext& context, const UpgradeRun& run) {
    const uint32_t seconds =
        ElapsedSeconds(run.StartTick(), context.Bench().TheClock().TickCount());
    char text[160];
    std::snprintf(text, sizeof text,
                  "Reparation klar! Reparationen tog %u minuter och %u sekunder.", seconds / 60,
                  seconds % 60);
    ShowLineProgress(context, 100);
    // Passed without a further reset: the modem has just been restarted. The row reads PASS
    // while the box is open.
    context.Bench().Reporter().FinishLine(context.Line(), text, Outcome::BackupDone);
    ShowSuccessBox(context.Bench().BoxesOf(context.Line()), text);
}

}  // namespace

LineJob RepairJob(UpgradeServices& services) {
    return {[&services](LineContext& context) {
                return CheckImageSet(services.files, {RecordText(context.Record().imageFolder),
                                                      PhoneState::Answered});
            },
            [&services](LineContext& context) { RunRepairJob(context, services); }};
}

void RunRepairJob(LineContext& context, UpgradeServices& services) {
    UpgradeRun run(context, services);
    LogStatus(context,
              "Repair: looking for the modem in its firmware, download mode or the "
              "flash programmer...");
    std::string refusal;
    const std::optional<ModemStage> stage = FindModemInAnyStage(context, refusal);
    if (!refusal.empty()) {
        RefuseGeneratedImageSet(context, std::move(refusal));
        return;
    }
    if (!stage && !context.IsBusy()) {
        EndUpgradeRun(context, {"action stop!", Outcome::Stopped, false});
        return;
    }
    if (!stage) {
        EndUpgradeRun(context,
                      {"Repair: no modem answered on line " + std::to_string(context.Line() + 1) +
                           ", neither its firmware nor download mode nor the flash "
                           "programmer",
                       Outcome::Failed, true});
        return;
    }
    LogStatus(context, StageText(*stage));
    PrepareRun(*stage, context, services, run);
    const std::optional<UpgradeEnd> end = run.TakeUpFrom(*stage);
    run.EndJournal(!end);
    if (end) {
        EndUpgradeRun(context, *end);
    } else {
        Succeed(context, run);
    }
}

}  // namespace varnholt
