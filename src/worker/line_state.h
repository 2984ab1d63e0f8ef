#pragma once

#include <cstdint>

namespace varnholt {

constexpr int kLineCount = 8;

// The state picture of a line.
enum class LineState : int32_t { Ready = 0, Running = 1, Passed = 2, Failed = 3 };

// The number with which every run of a line ends. Even classes below 5 reset the modem.
enum class Outcome : int32_t {
    RestoreDone = 0,        // Passed, modem reset
    BackupDone = 1,         // Passed
    Stopped = 2,            // Failed, modem reset
    FailedNoReset = 3,      // Failed; no job uses it
    ProgrammingFailed = 4,  // Failed, modem reset
    Failed = 5,             // Failed
};

constexpr bool OutcomePasses(Outcome outcome) {
    return outcome == Outcome::RestoreDone || outcome == Outcome::BackupDone;
}

constexpr bool OutcomeResetsModem(Outcome outcome) {
    return outcome == Outcome::RestoreDone || outcome == Outcome::Stopped ||
           outcome == Outcome::ProgrammingFailed;
}

// What a job on a line does.
enum class LineOperation : int32_t { Upgrade = 1, Repair = 2, BackupNv = 3, RestoreNv = 4 };

// Whether a modem answers on the line; NeedsRepair when it answers only in download mode or in
// the flash programmer, where an upgrade cut off half-way leaves it.
enum class PhoneState : int32_t { NoDiagPort = 0, NoPhone = 1, Answered = 2, NeedsRepair = 3 };

}  // namespace varnholt
