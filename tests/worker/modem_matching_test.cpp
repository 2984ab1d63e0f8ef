#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "line_bench.h"
#include "worker/modem_claims.h"
#include "worker/modem_control.h"
#include "worker/modem_ports.h"

namespace varnholt {
namespace {

using sim::FaultAction;
using sim::RequestKind;

TEST(DeviceLocation, IsTheSameForEveryInterfaceOfOneModem) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"USB\\VID_05C6&PID_9002&MI_01\\6&1D2A3B&0&0001", "6&1D2A3B&0"},
        {"USB\\VID_05C6&PID_9002&MI_02\\6&1D2A3B&0&0002", "6&1D2A3B&0"},
        {"USB\\VID_05C6&PID_9002&MI_01\\1-1.2", "1-1.2"},
        {"USB\\VID_05C6&PID_9002\\SERIAL7", "SERIAL7"},
        {"USB\\A&1", "A&1"},
    };
    for (const auto& [instance, location] : cases) {
        EXPECT_EQ(DeviceLocation(instance), location) << instance;
    }
}

PresentModem At(const std::string& location, int diag) {
    return {location, diag, diag + 1};
}

TEST(ModemClaims, AFreeModemGoesToTheFirstLineThatLooksAndAJobKeepsItsModemWhileItIsAway) {
    ModemClaims claims;
    for (int line : {0, 1, 2}) {
        claims.Activate(line);
    }
    const std::vector<PresentModem> three = {At("c", 9), At("b", 7), At("a", 5)};
    // Line 2 asks first, yet the most recent modem is line 0's to take.
    EXPECT_EQ(claims.Match(2, false, three)->location, "a");
    EXPECT_EQ(claims.Match(0, false, three)->location, "c");
    EXPECT_EQ(claims.Match(1, false, three)->location, "b");
    EXPECT_EQ(claims.Match(2, false, three)->location, "a");

    // Line 0's modem restarts during a job; a fourth one plugged in meanwhile is not line 0's.
    const std::vector<PresentModem> whileAway = {At("d", 11), At("b", 7), At("a", 5)};
    EXPECT_FALSE(claims.Match(0, true, whileAway));
    EXPECT_EQ(claims.ClaimOf(0), "c");
    const std::vector<PresentModem> back = {At("c", 13), At("d", 11), At("b", 7), At("a", 5)};
    EXPECT_EQ(claims.Match(0, true, back)->diagPort, 13);

    // An idle line whose modem was unplugged takes the free one.
    EXPECT_EQ(claims.Match(1, false, whileAway)->location, "b");
    EXPECT_EQ(claims.Match(0, false, whileAway)->location, "d");
}

// A job that restarts its line's modem and waits for it as the upgrade does after programming,
// then notes where it found it.
struct RestartingJob {
    void Register(Workbench& bench) {
        bench.RegisterJob(
            LineOperation::BackupNv,
            {nullptr, [this](LineContext& context) {
                 ResetModem(context, false);
                 context.Wait(3000);
                 const bool found = AwaitModemPorts(context, 30) &&
                                    OpenDiagPort(context, context.DiagPort()) &&
                                    ProbeModem(context);
                 std::lock_guard lock(mutex);
                 foundAgain[context.Line()] = found ? context.PhoneText() : std::string("lost");
                 context.Bench().Reporter().FinishLine(context.Line(), "done", Outcome::BackupDone);
             }});
    }

    std::mutex mutex;
    std::string foundAgain[2];
};

TEST(ModemMatching, TwoModemsSwappingPortsAcrossARestartEachStayWithTheirLine) {
    LineBench lab;
    sim::ModemConfig first;
    first.factoryBuildId = "M6246B-FIRST";
    first.diagPort = 5;
    first.atPort = 6;
    first.faults.push_back(
        {.kind = RequestKind::Restart, .action = FaultAction::Renumber, .value = 7, .value2 = 8});
    sim::ModemConfig second = first;
    second.factoryBuildId = "M6246B-SECOND";
    second.esn = first.esn + 1;
    second.diagPort = 7;
    second.atPort = 8;
    second.faults = {
        {.kind = RequestKind::Restart, .action = FaultAction::Renumber, .value = 5, .value2 = 6}};
    lab.bus.AddModem(first);
    lab.bus.AddModem(second);
    RestartingJob job;
    job.Register(lab.bench);
    for (int line : {0, 1}) {
        lab.Line(line).SetOperation(LineOperation::BackupNv);
        lab.bench.StartSearch(line);
    }
    lab.clock.Sleep(6000);
    // The most recently added modem goes to the first line, the other to the next.
    EXPECT_EQ(lab.Line(0).PhoneText(), "M6246B-SECOND");
    EXPECT_EQ(lab.Line(0).DiagPort(), 7);
    EXPECT_EQ(lab.Line(1).PhoneText(), "M6246B-FIRST");
    EXPECT_EQ(lab.Line(1).DiagPort(), 5);

    ASSERT_TRUE(lab.bench.StartJob(0));
    ASSERT_TRUE(lab.bench.StartJob(1));
    lab.clock.Sleep(30000);

    std::lock_guard lock(job.mutex);
    EXPECT_EQ(job.foundAgain[0], "M6246B-SECOND");
    EXPECT_EQ(lab.Line(0).DiagPort(), 5);
    EXPECT_EQ(lab.Line(0).DataPort(), 6);
    EXPECT_EQ(job.foundAgain[1], "M6246B-FIRST");
    EXPECT_EQ(lab.Line(1).DiagPort(), 7);
    EXPECT_EQ(lab.Line(1).DataPort(), 8);
}

}  // namespace
}  // namespace varnholt
