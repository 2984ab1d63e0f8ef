/*
 * Checks how the bus presents its modems to a program: port numbers in the registry, ports that
 * open and close, and their disappearance and return around a restart. Time passes on the
 * harness's virtual clock, so a test moves the modem on by sleeping and then looks at the
 * registry, the port or the report. Most restarts are set off by a reset request written to the
 * DIAG port.
 */
#include "sim/modem_bus.h"

#include <gtest/gtest.h>

#include "sim/hdlc.h"
#include "sim_harness.h"
#include "support/sim_conversation.h"

namespace varnholt::sim {
namespace {

const std::string kDiagEnum = "SYSTEM\\CurrentControlSet\\Services\\qcusbser6k\\Enum";
const std::string kAtEnum = "SYSTEM\\CurrentControlSet\\Services\\qcusbmdm6k\\Enum";
// The DIAG frame that restarts the modem, without an opening flag. It is used both as the request
// and as the expected reply.
const Bytes kResetRequest = EncodeFrame(Bytes{0x29, 0x02, 0x00}, false);

TEST(ModemBusTest, PublishesBothPortsAsTheDriversDo) {
    SimHarness sim;
    sim.bus.AddModem({.diagPort = 12, .atPort = 13});
    Registry& registry = sim.bus.RegistryView();
    EXPECT_EQ(registry.ReadDword(kDiagEnum, "Count"), 1u);
    EXPECT_EQ(LookUpDriverPorts(registry).diag, 12);
    EXPECT_EQ(LookUpDriverPorts(registry).at, 13);
    EXPECT_TRUE(sim.OpenPort(12));
    EXPECT_FALSE(sim.OpenPort(14));
}

TEST(ModemBusTest, APortOpensOnlyOnceAtATime) {
    SimHarness sim;
    sim.bus.AddModem({});
    auto first = sim.OpenPort(5);
    ASSERT_TRUE(first);
    EXPECT_FALSE(sim.OpenPort(5));
    // Closing is enough to free the port; the device object still exists when the port opens
    // again.
    first->Close();
    EXPECT_TRUE(sim.OpenPort(5));
}

TEST(ModemBusTest, ResetTakesThePortsAwayAndBringsThemBackRenumbered) {
    SimHarness sim;
    auto modem = sim.bus.AddModem({.renumberOnRestart = true, .restartMs = 5000});
    Registry& registry = sim.bus.RegistryView();
    auto diag = sim.OpenPort(5);
    ASSERT_TRUE(diag);

    EXPECT_EQ(sim.Exchange(*diag, kResetRequest), kResetRequest);  // the reply repeats the request
    // The reply comes first and the ports go a little later, so the test has to let that time pass
    // before it looks.
    sim.clock.Sleep(200);
    // The count stays in the registry as 0 while the modem is away; it is not removed.
    EXPECT_EQ(registry.ReadDword(kDiagEnum, "Count"), 0u);
    EXPECT_EQ(registry.ReadDword(kAtEnum, "Count"), 0u);
    EXPECT_EQ(diag->Write(kResetRequest.data(), 3, SerialDevice::Purge::InputAndOutput), 0u);
    EXPECT_EQ(modem.Report().phase, ModemPhase::Gone);

    sim.clock.Sleep(5000);
    // Ports 5 and 6 come back as 7 and 8, so a program has to look the numbers up again after a
    // restart.
    EXPECT_EQ(LookUpDriverPorts(registry).diag, 7);
    EXPECT_EQ(LookUpDriverPorts(registry).at, 8);
    EXPECT_EQ(modem.Report().restarts, 1u);
    // The handle from before the restart stays dead; the new port opens.
    EXPECT_EQ(diag->BytesAvailable(), 0u);
    EXPECT_FALSE(sim.OpenPort(5));
    EXPECT_TRUE(sim.OpenPort(7));
}

// A diagAfter of 0 means that the lookup finds no DIAG port. The Renumber fault takes its new DIAG
// number from value, here 20.
TEST(ModemBusTest, RestartFaultsKeepTheModemAwayOrRenumberIt) {
    struct Case {
        FaultAction action;
        int diagAfter;
    };
    const Case cases[] = {
        {FaultAction::NeverReturn, 0},
        {FaultAction::Renumber, 20},
    };
    for (const auto& c : cases) {
        SimHarness sim;
        sim.bus.AddModem(
            {.faults = {
                 {.kind = RequestKind::Restart, .action = c.action, .value = 20, .value2 = 21}}});
        auto diag = sim.OpenPort(5);
        sim.Exchange(*diag, kResetRequest);
        // A whole minute, so that a modem that is still missing has stayed away and is not merely
        // slow to restart.
        sim.clock.Sleep(60000);
        EXPECT_EQ(LookUpDriverPorts(sim.bus.RegistryView()).diag, c.diagAfter);
    }
}

// A transport sleeps until the bus has something due: nothing at all while the modem idles, the
// reply's arrival after a request (at once when that time has passed unread), the ports going and
// coming back after a reset.
TEST(ModemBusTest, TellsWhenItsNextEventIsDue) {
    SimHarness sim;
    sim.bus.AddModem({.replyLatencyMs = 2, .restartMs = 5000});
    EXPECT_EQ(sim.bus.TimeToNextEvent(), std::nullopt);
    auto diag = sim.OpenPort(5);
    diag->Write(kResetRequest.data(), static_cast<uint32_t>(kResetRequest.size()),
                SerialDevice::Purge::InputAndOutput);
    EXPECT_EQ(sim.bus.TimeToNextEvent(), 2u) << "the reply";
    // One millisecond past the latency of 2, so the reply is overdue but still unread.
    sim.clock.Sleep(3);
    EXPECT_EQ(sim.bus.TimeToNextEvent(), 0u) << "the reply, its time passed before it was read";
    EXPECT_EQ(SimHarness::ReadAll(*diag), kResetRequest);
    EXPECT_EQ(sim.bus.TimeToNextEvent(), 99u) << "the ports going away";
    // Taken before the ports go, since only a comparison shows that the generation has changed.
    const uint64_t before = sim.bus.PortGeneration();
    // Sleeping exactly the time announced must be enough for the event to happen, otherwise a
    // transport would wake too early.
    sim.clock.Sleep(99);
    EXPECT_NE(sim.bus.PortGeneration(), before);
    EXPECT_EQ(sim.bus.TimeToNextEvent(), 5000u) << "the ports coming back";
    sim.clock.Sleep(5000);
    EXPECT_EQ(sim.bus.TimeToNextEvent(), std::nullopt);
    EXPECT_EQ(LookUpDriverPorts(sim.bus.RegistryView()).diag, 5);
}

TEST(ModemBusTest, TwoModemsListTheLatestInstanceLast) {
    SimHarness sim;
    sim.bus.AddModem({});
    // Puts the second modem's arrival later on the virtual clock than the first one's.
    sim.clock.Sleep(10);
    sim.bus.AddModem({.diagPort = 9, .atPort = 10});
    Registry& registry = sim.bus.RegistryView();
    EXPECT_EQ(registry.ReadDword(kDiagEnum, "Count"), 2u);
    // The lookup gives the ports of the last instance listed, although the first modem's ports can
    // still be opened.
    EXPECT_EQ(LookUpDriverPorts(registry).diag, 9);
    EXPECT_TRUE(sim.OpenPort(5));
    EXPECT_TRUE(sim.OpenPort(10));
}

TEST(ModemBusTest, ServicesAreConfigurable) {
    SimHarness sim;
    sim.bus.AddModem({.diagService = "ORVANEusbser6k", .atService = "ORVANEusbmdm6k"});
    const DriverPorts ports =
        LookUpDriverPorts(sim.bus.RegistryView(), "ORVANEusbser6k", "ORVANEusbmdm6k");
    EXPECT_EQ(ports.diag, 5);
    EXPECT_EQ(ports.at, 6);
    // Under other service names the usual key has no count at all, unlike the 0 that a modem
    // leaves when it goes away.
    EXPECT_FALSE(sim.bus.RegistryView().ReadDword(kDiagEnum, "Count"));
}

}  // namespace
}  // namespace varnholt::sim
