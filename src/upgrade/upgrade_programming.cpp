#include <array>
#include <cstdint>

#include "upgrade/upgrade_run.h"
#include "worker/image_programming.h"
#include "worker/line_status.h"
#include "worker/try_ladder.h"

namespace varnholt {
namespace {

// Sent as the address of a StreamWrite, together with the block below, to make the erase request.
constexpr uint32_t kEfsEraseAddress = 0xFFFFFFFF;

// Tells the flash programmer to erase the modem's file system.
std::array<uint8_t, 1024> EfsEraseBlock() {
    // The braces zero the block, so bytes 1 to 1023 are sent as 0 and not as leftover stack
    // contents.
    std::array<uint8_t, 1024> block{};
    block[0] = 'a';
    return block;
}

}  // namespace

// Each request and step gives up after its own ladder; the first that does ends the programming.
bool UpgradeRun::RunProgrammingSteps() {
    PhoneLink& link = context_.Link();
    const std::array<uint8_t, 1024> erase = EfsEraseBlock();
    LogStatus(context_, "Erase EFS...");
    if (!RunFlashTries(
            context_, TryLadder{{Wait(500)}, {Reopen(), Wait(2000)}}.AndAfterLast({Wait(5000)}),
            [&] { return link.StreamWrite(erase.data(), kEfsEraseAddress, erase.size()); })) {
        return false;
    }
    Journal(JournalPhase::EfsErased);
    // Kept in both pacings: the programmer acknowledges the erase before the flash has done it,
    // and no answer tells when it has.
    context_.Wait(2000);
    ShowLineProgress(context_, 34);
    LogStatus(context_, "enter security mode...");
    if (!RunFlashTries(context_, {{Wait(500)}, {Reopen(), Wait(2000)}},
                       [&] { return link.StreamSecurityMode(); })) {
        return false;
    }
    LogStatus(context_, "Download partition.mbn...");
    if (!RunFlashTries(context_, {{Wait(5000)}, {Reopen(), Wait(2000)}},
                       [&] { return ProgramPartitionTable(context_); })) {
        return false;
    }
    // Kept in both pacings: the programmer lays out the flash by the new table after its answer.
    context_.Wait(500);
    ShowLineProgress(context_, 35);
    LogStatus(context_, "Download Secondbootloaderheader File...");
    if (!RunFlashTries(context_, {{Wait(500)}, {Reopen(), Wait(2000)}},
                       [&] { return ProgramBootHeader(context_); })) {
        return false;
    }
    LogStatus(context_, "Download Secondbootloader file...");
    if (!RunFlashTries(context_, TryLadder{{Wait(500)}, {}}.AndAfterLast({Wait(2000)}),
                       [&] { return ProgramSecondBoot(context_); })) {
        return false;
    }
    LogStatus(context_, "Download OEM file...");
    if (!RunFlashTries(context_, {{Wait(500)}, {Reopen(), Wait(2000)}},
                       [&] { return ProgramOemBoot(context_); })) {
        return false;
    }
    ShowLineProgress(context_, 36);
    LogStatus(context_, "Download software...");
    if (!RunFlashTries(context_, {{Wait(2000)}}, [&] { return ProgramModemSoftware(context_); })) {
        return false;
    }
    LogStatus(context_, "Download efs.mbn...");
    if (!RunFlashTries(context_, {{Wait(2000)}, {Wait(2000)}},
                       [&] { return ProgramEfs(context_); })) {
        return false;
    }
    ShowLineProgress(context_, 80);
    return true;
}

std::optional<UpgradeEnd> UpgradeRun::ProgramImages() {
    if (RunProgrammingSteps()) {
        Journal(JournalPhase::ImagesWritten);
        return std::nullopt;
    }
    return UpgradeEnd{"Download fail, please check the log file to get fail information!",
                      Outcome::ProgrammingFailed, true};
}

// Recover restarts the modem, so it must not run after a failed step, when the image set is only
// partly written.
std::optional<UpgradeEnd> UpgradeRun::ProgramAndRecover() {
    if (std::optional<UpgradeEnd> end = ProgramImages()) {
        return end;
    }
    return Recover();
}

}  // namespace varnholt
