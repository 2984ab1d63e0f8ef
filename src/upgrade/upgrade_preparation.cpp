#include <algorithm>
#include <cstdio>
#include <string>

#include "imageset/folder_operations.h"
#include "log/action_log.h"
#include "nv/firmware_version_list.h"
#include "nv/image_version_block.h"
#include "nv/nv_backup.h"
#include "nv/nv_line.h"
#include "upgrade/upgrade_run.h"
#include "worker/boot_programmer_load.h"
#include "worker/line_record.h"
#include "worker/line_status.h"
#include "worker/modem_control.h"
#include "worker/modem_ports.h"
#include "worker/modem_waits.h"
#include "worker/restart_watch.h"
#include "worker/try_ladder.h"

namespace varnholt {
namespace {

// The part of item 22 that is not carried over to the new firmware.
constexpr size_t kNvItem22ClearedFrom = 22;
// The last cleared byte itself, not one past it: bytes 22 to 49 are cleared, 28 in all.
constexpr size_t kNvItem22ClearedTo = 49;
constexpr uint8_t kDownloadCheckSubsystem = 0xA3;

// Ends made here ask for the error box, so EndUpgradeRun shows it instead of setting the Failed
// picture.
UpgradeEnd Failure(std::string text, Outcome outcome) {
    return UpgradeEnd{std::move(text), outcome, true};
}

}  // namespace

UpgradeRun::UpgradeRun(LineContext& context, UpgradeServices& services)
    : context_(context),
      services_(services),
      startTick_(context.Bench().TheClock().TickCount()),
      backupPath_(RecordText(context.Record().nvBackupFilePath)),
      restorePath_(backupPath_) {}

// Gives 0 for a listed firmware version and 1 for others. Callers pass this value or 1 minus it:
// in Prepare a listed version gets SetDownMode(0) and SetAutorun(1), another gets SetDownMode(1)
// and SetAutorun(0).
uint8_t UpgradeRun::CommandPolarity() {
    return IsListedFirmwareVersion(context_.Link(), context_.Bench().TheClock()) ? 0 : 1;
}

bool UpgradeRun::SendAutorunCommand(const char* command, uint32_t waitMs) {
    return RunTries(context_, TryLadder::AfterEachFailure(3, {ReopenAt(), Wait(waitMs)}),
                    [&] { return SendAtCommand(context_, command); });
}

void UpgradeRun::StartTranscript() {
    const LineRecord& record = context_.Record();
    services_.log.Transcript(context_.Line())
        .Replace("Current Version : " + context_.PhoneText() + "\n" +
                 "Download Version : " + RecordText(context_.Bench().Line(0).Record().imageFolder) +
                 "\n" + "Armprg path : " + RecordText(record.flashProgrammerPath) + "\n" + "\n");
}

bool UpgradeRun::KeepNvItem22() {
    nvItem22_.fill(0);
    uint16_t status = 0;
    nvItem22Read_ = RunNvTries(
        context_, TryLadder::AfterEachFailure(3, {Wait(200)}),
        [&] { return context_.Link().NvRead(kNvItem22, nvItem22_, status); }, status);
    if (nvItem22Read_) {
        std::fill(nvItem22_.begin() + kNvItem22ClearedFrom,
                  nvItem22_.begin() + kNvItem22ClearedTo + 1, 0);
    }
    return nvItem22Read_;
}

// The result of the check is not looked at: the run goes on to the backup either way.
void UpgradeRun::SendDownloadCheck() {
    ImageVersionBlock block{};
    ReadImageVersionBlock(context_.Line(), RecordText(context_.Record().amssImagePath), block,
                          context_.Bench().Reporter());
    ShowLineProgress(context_, 9);
    RunTries(context_, {{Wait(200)}, {Wait(1000)}},
             [&] { return context_.Link().DownloadCheck(block, kDownloadCheckSubsystem); });
}

// Only a backup that holds the modem's items, and a journal that names it, let the upgrade
// erase them.
std::optional<UpgradeEnd> UpgradeRun::BackUpNvItems() {
    NvRestoreMode mode = services_.nvRestoreMode();
    if (resumed_ || (mode != NvRestoreMode::RfOnly && mode != NvRestoreMode::RfAndImei)) {
        return std::nullopt;
    }
    const std::string directory = RecordText(context_.Record().nvDirectory);
    if (!DirectoryExists(directory)) {
        context_.Wait(200);
        if (!DirectoryExists(directory)) {
            return Failure("不能建立NV区目录，请检查备份路径设置是否正确!", Outcome::Failed);
        }
    }
    LogStatus(context_, "create NV directory success!");
    if (std::string refusal =
            MidUpgradeBackupRefusal(context_, KeyOfLineModem(context_, true), backupPath_);
        !refusal.empty()) {
        return Failure(refusal, Outcome::Failed);
    }
    NvLine nv = NvLineOf(context_, services_.nvFiles);
    std::string failure;
    if (!BackupNvItems(nv, backupPath_, failure)) {
        if (!backupAside_) {
            return Failure(failure, Outcome::Failed);
        }
        // The line's own backup is the one restored: this one was only for the record.
        LogStatus(context_,
                  "The NV backup beside the line's own failed, the upgrade goes on: " + failure);
        return OpenJournal();
    }
    LogStatus(context_, "NV backup success!");
    return OpenJournal();
}

std::optional<UpgradeEnd> UpgradeRun::Prepare() {
    PhoneLink& link = context_.Link();
    polarity_ = CommandPolarity();
    startTick_ = context_.Bench().TheClock().TickCount();
    bool answered = RunTries(context_, TryLadder::AfterEachFailure(3, {Wait(1000)}),
                             [&] { return link.SetOffline(); });
    PauseAfterRequest(context_, answered, 500);
    ShowLineProgress(context_, 1);
    LogStatus(context_, "Change to down mode...");
    answered = RunTries(context_, TryLadder::AfterEachFailure(3, {Wait(1000)}),
                        [&] { return link.SetDownMode(polarity_); });
    PauseAfterRequest(context_, answered, 500);
    ShowLineProgress(context_, 2);
    LogStatus(context_, "Disable auto run...");
    answered = RunTries(context_, TryLadder::AfterEachFailure(3, {Wait(1000)}),
                        [&] { return link.SetAutorun(1 - polarity_); });
    PauseAfterRequest(context_, answered, 500);
    PauseAfterRequest(context_, SendAutorunCommand("AT+KCDRUN=E", 1000), 500);
    PauseAfterRequest(context_, SendAutorunCommand("AT+KCDRUN=8", 1000), 500);
    RestartWatch restart(context_);
    RunTries(context_, TryLadder::AfterEachFailure(3, {Wait(3000)}),
             [&] { return link.ResetPhone(); });
    ShowLineProgress(context_, 3);
    for (int second = 1; second <= 30; ++second) {
        char text[64];
        std::snprintf(text, sizeof text, "Wait 30 seconds,%d seconds", second);
        LogStatus(context_, text);
        if (second % 10 == 0) {
            ShowLineProgress(context_, 3 + second / 10);
        }
        if (WaitForModem(context_, 1000, [&] { return restart.Answers(); })) {
            break;
        }
    }
    LogStatus(context_, "Search modem...");
    const bool found = RunTries(context_, TryLadder::AfterEachFailure(100, {Wait(2000)}),
                                [&] { return FindModemPorts(context_); });
    ShowLineProgress(context_, 7);
    if (!found) {
        return Failure("Can not search modem,download fail...!", Outcome::Failed);
    }
    RunTries(context_, TryLadder::AfterEachFailure(3, {Wait(2000)}),
             [&] { return OpenDiagPort(context_, context_.DiagPort()); });
    context_.Bench().Reporter().ShowDiagPort(context_.Line());
    StartTranscript();
    // A cut run's modem holds erased items: its item 22 comes back with the restore.
    if (!resumed_) {
        PauseAfterRequest(context_, KeepNvItem22(), 200);
    }
    ShowLineProgress(context_, 8);
    SendDownloadCheck();
    ShowLineProgress(context_, 10);
    if (std::optional<UpgradeEnd> end = BackUpNvItems()) {
        return end;
    }
    ShowLineProgress(context_, 30);
    LogStatus(context_, "switch to DownLoad mode...");
    if (!SwitchToDownloadMode(context_)) {
        return Failure("switch to DownLoad mode fail!", Outcome::Failed);
    }
    Journal(JournalPhase::DownloadModeEntered);
    ShowLineProgress(context_, 31);
    context_.Bench().Reporter().ShowDiagPort(context_.Line());
    if (!context_.IsBusy()) {
        return UpgradeEnd{"action stop!", Outcome::Stopped, false};
    }
    return LoadProgrammer();
}

std::optional<UpgradeEnd> UpgradeRun::LoadProgrammer() {
    LogStatus(context_, "Download armprg.bin...");
    if (!RunTries(context_, {{Wait(200)}}, [&] { return LoadBootProgrammer(context_); })) {
        return Failure("Download armprg.bin fail!", Outcome::ProgrammingFailed);
    }
    ShowLineProgress(context_, 32);
    PauseAfterRequest(context_, true, 500);
    LogStatus(context_, "skip to armprg.bin...");
    if (!StartBootProgrammer(context_)) {
        return Failure("skip fail!", Outcome::ProgrammingFailed);
    }
    context_.Bench().Reporter().ShowDiagPort(context_.Line());
    ShowLineProgress(context_, 33);
    return std::nullopt;
}

// Skips the loading because the programmer is already in RAM, and ends at progress 33 like
// LoadProgrammer, so ProgramAndRecover can follow either. Without Prepare, nvItem22Read_ is still
// false and the recovery writes no item 22.
std::optional<UpgradeEnd> UpgradeRun::GreetProgrammer() {
    LogStatus(context_, "greet armprg.bin again...");
    if (!GreetBootProgrammer(context_)) {
        return Failure("skip fail!", Outcome::ProgrammingFailed);
    }
    context_.Bench().Reporter().ShowDiagPort(context_.Line());
    ShowLineProgress(context_, 33);
    return std::nullopt;
}

}  // namespace varnholt
