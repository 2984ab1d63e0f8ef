#include <gtest/gtest.h>

#include <mutex>
#include <optional>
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

// Line 0 holds modem "b" (ESN 0xB) in a job, line 1 holds "a", line 2 looks for one. The job's
// modem comes back in another socket ("c") while a new one ("d") is plugged in.
TEST(ModemClaims, AJobsModemThatComesBackElsewhereIsKnownByItsEsnBeforeIdleLinesTakeNewOnes) {
    ModemClaims claims;
    for (int line : {0, 1, 2}) {
        claims.Activate(line);
    }
    claims.BeginJob(0);
    const std::vector<PresentModem> two = {At("b", 7), At("a", 5)};
    ASSERT_EQ(claims.Match(0, true, two)->location, "b");
    claims.NoteEsn(0, 0xB);
    ASSERT_EQ(claims.Match(1, false, two)->location, "a");
    claims.NoteEsn(1, 0xA);

    const std::vector<PresentModem> moved = {At("d", 11), At("c", 9), At("a", 5)};
    EXPECT_FALSE(claims.Match(0, true, moved));
    // Either new modem may be line 0's until line 0 has asked it.
    EXPECT_FALSE(claims.Match(2, false, moved));
    const std::vector<PresentModem> suspects = claims.Suspects(0, moved);
    ASSERT_EQ(suspects.size(), 2u) << "line 1's modem is no suspect";
    const PresentModem& d = suspects[0];
    const PresentModem& c = suspects[1];
    ASSERT_EQ(d.location, "d");

    ASSERT_TRUE(claims.Reserve(0, d));
    EXPECT_FALSE(claims.Reserve(1, d)) << "one line asks a modem at a time";
    EXPECT_FALSE(claims.Settle(0, d, 0xD));
    EXPECT_EQ(claims.Match(2, false, moved)->location, "d") << "ruled out: the idle line's";

    ASSERT_TRUE(claims.Reserve(0, c));
    EXPECT_FALSE(claims.Settle(0, c, std::nullopt)) << "still booting";
    ASSERT_EQ(claims.Suspects(0, moved).size(), 1u) << "a silent one is asked again";
    ASSERT_TRUE(claims.Reserve(0, c));
    EXPECT_TRUE(claims.Settle(0, c, 0xB));
    EXPECT_EQ(claims.ClaimOf(0), "c");
    EXPECT_EQ(claims.Match(0, true, moved)->diagPort, 9);
    EXPECT_EQ(claims.Match(1, false, moved)->location, "a");
}

// A job that restarts its line's modem and, after the given wait, looks for it as the upgrade
// does after programming, then notes where it found it.
struct RestartingJob {
    void Register(Workbench& bench, uint32_t lookAfterMs = 3000) {
        bench.RegisterJob(
            LineOperation::BackupNv,
            {nullptr, [this, lookAfterMs](LineContext& context) {
                 ResetModem(context, false);
                 context.Wait(lookAfterMs);
                 const bool found = AwaitModemPorts(context, 30) &&
                                    OpenDiagPort(context, context.DiagPort()) &&
                                    ProbeModem(context);
                 std::lock_guard lock(mutex);
                 foundAgain[context.Line()] = found ? context.PhoneText() : std::string("lost");
                 context.Bench().Reporter().FinishLine(context.Line(), "done", Outcome::BackupDone);
             }});
    }

    std::mutex mutex;
    std::string foundAgain[3];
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

// Line 0's modem is plugged into another socket during its job's restart (back some 8 s after
// the start), and a new modem is plugged in after that; the job looks for its modem only once
// both are there, after line 2, which has none, has searched for several rounds. Line 0 finds its
// own again, the new one goes to line 2, and line 1 keeps its own.
TEST(ModemMatching, AJobsModemInAnotherSocketIsFoundAgainAndANewOneGoesToTheFirstIdleLine) {
    LineBench lab;
    sim::ModemConfig own;
    own.factoryBuildId = "M6246B-OWN";
    own.faults.push_back({.kind = RequestKind::Restart, .action = FaultAction::Replug});
    sim::ModemConfig kept = own;
    kept.factoryBuildId = "M6246B-KEPT";
    kept.esn = own.esn + 1;
    kept.diagPort = 7;
    kept.atPort = 8;
    kept.faults.clear();
    sim::ModemConfig fresh = kept;
    fresh.factoryBuildId = "M6246B-NEW";
    fresh.esn = own.esn + 2;
    // Clear of the numbers the bus hands out to the modem that comes back.
    fresh.diagPort = 20;
    fresh.atPort = 21;
    lab.bus.AddModem(kept);
    lab.bus.AddModem(own);
    RestartingJob job;
    job.Register(lab.bench, 14000);
    for (int line : {0, 1, 2}) {
        lab.Line(line).SetOperation(LineOperation::BackupNv);
        lab.bench.StartSearch(line);
    }
    lab.clock.Sleep(6000);
    ASSERT_EQ(lab.Line(0).PhoneText(), "M6246B-OWN");
    ASSERT_EQ(lab.Line(1).PhoneText(), "M6246B-KEPT");
    const std::string ownPlace = lab.bench.Claims().ClaimOf(0);

    ASSERT_TRUE(lab.bench.StartJob(0));
    lab.clock.Sleep(10000);
    lab.bus.AddModem(fresh);
    lab.clock.Sleep(30000);

    {
        std::lock_guard lock(job.mutex);
        EXPECT_EQ(job.foundAgain[0], "M6246B-OWN");
    }
    EXPECT_NE(lab.bench.Claims().ClaimOf(0), ownPlace);
    EXPECT_EQ(lab.Line(1).PhoneText(), "M6246B-KEPT");
    EXPECT_EQ(lab.Line(2).PhoneText(), "M6246B-NEW");
    EXPECT_EQ(lab.Line(2).DiagPort(), 20);
}

}  // namespace
}  // namespace varnholt
