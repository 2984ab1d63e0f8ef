#include "nv/nv_identity_guard.h"
#include "nv/nv_line.h"
#include "nv/nv_restore.h"
#include "upgrade/upgrade_run.h"
#include "worker/line_record.h"
#include "worker/line_status.h"
#include "worker/modem_control.h"
#include "worker/modem_ports.h"
#include "worker/modem_waits.h"
#include "worker/restart_watch.h"
#include "worker/try_ladder.h"

namespace varnholt {
std::optional<UpgradeEnd> UpgradeRun::RestoreNvItemsByMode() {
    const NvRestoreMode mode = services_.nvRestoreMode();
    NvLine nv = NvLineOf(context_, services_.nvFiles);
    switch (mode) {
        case NvRestoreMode::RfOnly:
        case NvRestoreMode::RfAndImei: {
            LogStatus(context_, "Restore NV");
            const std::string& path = restorePath_;
            // A modem swapped or mismatched since its backup must not get another's items.
            if (!BackupIsJournaled(path) || !GuardNvIdentity(nv, path, services_.confirmIdentity)) {
                return UpgradeEnd{"Restore NV fail!", Outcome::Failed, false};
            }
            if (!RunTries(context_, {{Wait(2000)}, {Wait(2000)}},
                          [&] { return RestoreNvItems(nv, path, mode); })) {
                return UpgradeEnd{"Restore NV fail!", Outcome::Failed, false};
            }
            break;
        }
        case NvRestoreMode::DefaultFile: {
            LogStatus(context_, "装载缺省NV区");
            const std::string path = RecordText(context_.Bench().Line(0).Record().defaultNvFile);
            LogNvFileIdentity(nv, path);
            if (!RestoreNvItems(nv, path, mode)) {
                return UpgradeEnd{"装载缺省NV区失败", Outcome::Failed, false};
            }
            break;
        }
        case NvRestoreMode::NoBackup:
            break;
    }
    return std::nullopt;
}

std::optional<UpgradeEnd> UpgradeRun::Recover() {
    PhoneLink& link = context_.Link();
    LineReporter& reporter = context_.Bench().Reporter();
    const int line = context_.Line();
    LogStatus(context_, "Restarting...");
    if (!RestartModem(context_)) {
        return UpgradeEnd{"reset modem fail!", Outcome::Failed, true};
    }
    Journal(JournalPhase::Restarted);
    ShowLineProgress(context_, 81);
    reporter.ShowDiagPort(line);
    reporter.ShowPhoneText(line);
    LogStatus(context_, "Reset success...");
    reporter.ShowPhoneText(line);
    ShowLineProgress(context_, 82);
    if (nvItem22Read_) {
        uint16_t status = 0;
        RunNvTries(
            context_, TryLadder::AfterEachFailure(3, {Wait(200)}),
            [&] { return link.NvWrite(kNvItem22, nvItem22_, status); }, status);
    }
    return RestoreAndClose();
}

std::optional<UpgradeEnd> UpgradeRun::RestoreOnly() {
    StartTranscript();
    LogStatus(context_, "Restore NV of the cut-off upgrade...");
    ShowLineProgress(context_, 82);
    return RestoreAndClose();
}

std::optional<UpgradeEnd> UpgradeRun::RestoreAndClose() {
    PhoneLink& link = context_.Link();
    LineReporter& reporter = context_.Bench().Reporter();
    const int line = context_.Line();
    Journal(JournalPhase::RestoreBegun);
    if (std::optional<UpgradeEnd> end = RestoreNvItemsByMode()) {
        return end;
    }
    Journal(JournalPhase::RestoreComplete);
    if (!RunTries(context_, TryLadder::AfterEachFailure(100, {Wait(2000)}),
                  [&] { return FindModemPorts(context_); })) {
        return UpgradeEnd{"Can not search modem,download fail...!", Outcome::Failed, true};
    }
    // The modem is in the registry again. One that stays silent still receives the closing
    // commands.
    const bool answered = AwaitModemAnswer(context_);
    reporter.ShowDiagPort(line);
    polarity_ = CommandPolarity();
    PauseAfterRequest(context_, answered, 1000);
    LogStatus(context_, "Close down mode ...");
    PauseAfterRequest(context_,
                      RunTries(context_, TryLadder::AfterEachFailure(3, {Wait(500)}),
                               [&] { return link.SetDownMode(1 - polarity_); }),
                      200);
    LogStatus(context_, "Enable auto run ....");
    PauseAfterRequest(context_,
                      RunTries(context_, TryLadder::AfterEachFailure(3, {Wait(500)}),
                               [&] { return link.SetAutorun(polarity_); }),
                      500);
    PauseAfterRequest(context_, SendAutorunCommand("AT+KCDRUN=F", 500), 500);
    ShowLineProgress(context_, 99);
    PauseAfterRequest(context_, SendAutorunCommand("AT+KCDRUN=9", 500), 1000);
    LogStatus(context_, "Restart device...");
    RestartWatch restart(context_);
    RunTries(context_, TryLadder::AfterEachFailure(3, {Wait(3000)}),
             [&] { return link.SetOffline(); });
    RunTries(context_, TryLadder::AfterEachFailure(3, {Wait(3000)}),
             [&] { return link.ResetPhone(); });
    ShowLineProgress(context_, 100);
    // Until the modem has left, so that the line's search does not take it for one that is there.
    WaitForModem(context_, 1000, [&] { return restart.Gone(); });
    return std::nullopt;
}

}  // namespace varnholt
