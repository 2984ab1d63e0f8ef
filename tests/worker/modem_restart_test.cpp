#include <gtest/gtest.h>

#include "line_bench.h"
#include "support/temp_folder.h"
#include "worker/boot_programmer_load.h"
#include "worker/modem_control.h"

namespace varnholt {
namespace {

using sim::FaultAction;
using sim::RequestKind;

// The flash programmer runs on line 0's modem, as after programming the images.
sim::ModemBus::Modem ProgrammerRunning(LineBench& lab, sim::ModemConfig config) {
    sim::ModemBus::Modem modem = lab.Plug(config);
    TempFolder folder;
    PlaceProgrammer(lab.Line(), folder.Path(), 2034);
    EXPECT_TRUE(OpenDiagPort(lab.Line(), config.diagPort));
    EXPECT_TRUE(SwitchToDownloadMode(lab.Line()));
    EXPECT_TRUE(LoadBootProgrammer(lab.Line()));
    EXPECT_TRUE(StartBootProgrammer(lab.Line()));
    return modem;
}

TEST(RestartModem, FindsTheModemAgainUnderItsNewPorts) {
    LineBench lab;
    sim::ModemConfig config;
    config.faults.push_back(
        {.kind = RequestKind::Restart, .action = FaultAction::Renumber, .value = 20, .value2 = 21});
    ProgrammerRunning(lab, config);

    EXPECT_TRUE(RestartModem(lab.Line()));
    EXPECT_EQ(lab.Line().DiagPort(), 20);
    EXPECT_EQ(lab.Line().DataPort(), 21);
    EXPECT_EQ(lab.Line().GetPhoneState(), PhoneState::Answered);
    EXPECT_TRUE(lab.Line().At().Port().IsOpen());
}

TEST(RestartModem, GivesUpOnAModemThatNeverComesBack) {
    LineBench lab;
    sim::ModemConfig config;
    config.faults.push_back({.kind = RequestKind::Restart, .action = FaultAction::NeverReturn});
    ProgrammerRunning(lab, config);
    const uint64_t start = lab.clock.Now();

    EXPECT_FALSE(RestartModem(lab.Line()));
    // The stream reset's tries, 3,000 ms (in fast pacing until the ports are gone), then 100
    // searches 1,000 ms apart.
    const uint64_t waited = lab.clock.Now() - start;
    EXPECT_GE(waited, DesignPacing() ? 103000u : 100000u);
    EXPECT_LT(waited, 103000u + 3 * 20000u + 1000u);
    EXPECT_FALSE(lab.Line().Link().LastError().empty());
}

// Its ports come back, but its software never answers: sixty passes, then the restart fails.
TEST(RestartModem, GivesUpAfterSixtyPassesOnAModemThatNeverAnswers) {
    LineBench lab;
    sim::ModemConfig config;
    config.faults.push_back({.kind = RequestKind::DiagEsn, .times = 0});
    config.faults.push_back({.kind = RequestKind::QcDmg, .times = 0});
    auto modem = ProgrammerRunning(lab, config);

    EXPECT_FALSE(RestartModem(lab.Line()));
    // Each pass: a wait of 1,000 ms, the AT port opened, the DIAG port probed (ESN, switch, ESN).
    EXPECT_EQ(Seen(modem, RequestKind::DiagEsn).size(), 2u * 60u);
    EXPECT_EQ(lab.Line().GetPhoneState(), PhoneState::NoPhone);
}

}  // namespace
}  // namespace varnholt
