#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "link/phone_link.h"
#include "upgrade/cut_run.h"
#include "upgrade/upgrade_job.h"
#include "worker/line_context.h"
#include "worker/line_state.h"
#include "worker/modem_stage.h"

namespace varnholt {

// How a run that does not reach the success box ends.
struct UpgradeEnd {
    std::string text;
    Outcome outcome;
    bool errorBox;  // without it the state picture is set to Failed after FinishLine
};

// The values one upgrade keeps from its start to its end, and its three phases. A phase returns
// the end of the run when the run cannot go on.
class UpgradeRun {
  public:
    // The NV item that the upgrade carries over by itself.
    static constexpr uint16_t kNvItem22 = 22;

    UpgradeRun(LineContext& context, UpgradeServices& services);

    // From the start until the flash programmer runs (progress 33).
    std::optional<UpgradeEnd> Prepare();
    // From download mode: the flash programmer written into RAM, started and greeted.
    std::optional<UpgradeEnd> LoadProgrammer();
    // A flash programmer that runs already is greeted again (progress 33).
    std::optional<UpgradeEnd> GreetProgrammer();
    // The new NV backup goes to this file instead of the line's own, which stays as it is and
    // is restored; the backup may then fail without ending the run.
    void BackUpNvItemsAside(std::string path) {
        backupPath_ = std::move(path);
        backupAside_ = true;
    }
    // Takes up an upgrade of this modem that was cut off mid-way: no backup is taken, the
    // journaled backup is the one restored, and the journal goes on from where it was.
    void Resume(FoundJournal cut);
    bool Resumed() const { return resumed_; }
    // Whether every image of the cut run went in whole, so that only the restore is left.
    bool OnlyRestoreLeft() const { return resumed_ && ImagesKnownWritten(journal_->journal); }
    // For a modem in download mode or the flash programmer: a journal of this run, by the
    // modem's USB place, with the line's backup as the one restored.
    void OpenRepairJournal();
    // The EFS erase, security mode and the six images (progress 33 to 80).
    std::optional<UpgradeEnd> ProgramImages();
    // Restart, NV item 22 and the NV restore, the closing switches and the final restart.
    std::optional<UpgradeEnd> Recover();
    // Once the flash programmer runs: the programming, then the recovery.
    std::optional<UpgradeEnd> ProgramAndRecover();
    // The rest of the run from the stage the modem is in: from the start for one that runs its
    // firmware (only the restore when a cut run's images are all written), from the programmer
    // load or its greeting for one in download mode or the programmer.
    std::optional<UpgradeEnd> TakeUpFrom(ModemStage stage);
    // A cut run whose images are all written, on a modem that runs them: the NV restore and the
    // closing switches.
    std::optional<UpgradeEnd> RestoreOnly();
    // A run that ended: a success, or a failure that left the modem's items untouched (before
    // the EFS erase), closes the journal; any other leaves it for the next START.
    void EndJournal(bool succeeded);

    uint32_t StartTick() const { return startTick_; }

  private:
    uint8_t CommandPolarity();
    bool SendAutorunCommand(const char* command, uint32_t waitMs);
    void StartTranscript();
    bool KeepNvItem22();
    void SendDownloadCheck();
    std::optional<UpgradeEnd> BackUpNvItems();
    bool RunProgrammingSteps();
    std::optional<UpgradeEnd> RestoreNvItemsByMode();
    std::optional<UpgradeEnd> RestoreAndClose();
    std::optional<UpgradeEnd> OpenJournal();
    // Writes the phase reached. Once the EFS is erased the journal never goes back before that.
    void Journal(JournalPhase phase);
    bool WriteJournal();
    // False, after logging why, when the backup to restore is not the one the journal names.
    bool BackupIsJournaled(const std::string& path);

    LineContext& context_;
    UpgradeServices& services_;
    uint8_t polarity_ = 1;
    uint32_t startTick_ = 0;
    NvData nvItem22_{};
    bool nvItem22Read_ = false;
    std::string backupPath_;
    bool backupAside_ = false;
    // The backup restored after the flash: the line's own, or a cut run's.
    std::string restorePath_;
    std::optional<FoundJournal> journal_;
    bool resumed_ = false;
};

// FinishLine with the end's text and class, then the error box or the Failed picture.
void EndUpgradeRun(LineContext& context, const UpgradeEnd& end);
// A generated image set found on a modem that is not the simulator's: the run ends refused, with
// its box.
void RefuseGeneratedImageSet(LineContext& context, std::string refusal);

}  // namespace varnholt
