#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "link/phone_link.h"
#include "worker/line_context.h"
#include "worker/line_state.h"
#include "upgrade/upgrade_job.h"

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

    UpgradeRun(LineContext& context, UpgradeServices& services)
        : context_(context), services_(services) {}

    // From the start until the flash programmer runs (progress 33).
    std::optional<UpgradeEnd> Prepare();
    // The EFS erase, security mode and the six images (progress 33 to 80).
    std::optional<UpgradeEnd> ProgramImages();
    // Restart, NV item 22 and the NV restore, the closing switches and the final restart.
    std::optional<UpgradeEnd> Recover();

    uint32_t StartTick() const { return startTick_; }

  private:
    uint8_t CommandPolarity();
    void SendAutorunCommand(const char* command, uint32_t waitMs);
    void StartTranscript();
    void KeepNvItem22();
    void SendDownloadCheck();
    std::optional<UpgradeEnd> BackUpNvItems();
    bool RunProgrammingSteps();
    std::optional<UpgradeEnd> RestoreNvItemsByMode();
    void WaitForModemToAnswer();

    LineContext& context_;
    UpgradeServices& services_;
    uint8_t polarity_ = 1;
    uint32_t startTick_ = 0;
    NvData nvItem22_{};
    bool nvItem22Read_ = false;
};

}  // namespace varnholt
