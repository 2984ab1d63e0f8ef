#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "link/phone_link.h"
#include "upgrade/upgrade_job.h"
#include "worker/line_context.h"
#include "worker/line_state.h"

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
    // The EFS erase, security mode and the six images (progress 33 to 80).
    std::optional<UpgradeEnd> ProgramImages();
    // Restart, NV item 22 and the NV restore, the closing switches and the final restart.
    std::optional<UpgradeEnd> Recover();
    // Once the flash programmer runs: the programming, then the recovery.
    std::optional<UpgradeEnd> ProgramAndRecover();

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

    LineContext& context_;
    UpgradeServices& services_;
    uint8_t polarity_ = 1;
    uint32_t startTick_ = 0;
    NvData nvItem22_{};
    bool nvItem22Read_ = false;
    std::string backupPath_;
    bool backupAside_ = false;
};

// FinishLine with the end's text and class, then the error box or the Failed picture.
void EndUpgradeRun(LineContext& context, const UpgradeEnd& end);
// A generated image set found on a modem that is not the simulator's: the run ends refused, with
// its box.
void RefuseGeneratedImageSet(LineContext& context, std::string refusal);

}  // namespace varnholt
