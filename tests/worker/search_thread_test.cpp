#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "line_bench.h"
#include "worker/modem_control.h"
#include "worker/modem_stage.h"

namespace varnholt {
namespace {

using sim::FaultAction;
using sim::RequestKind;

const std::string kBuildId = "M6246B-NORDVIK-1.0.0B06";

std::vector<std::string> ShownTexts(LineBench& lab) {
    std::vector<std::string> texts;
    for (const auto& call : lab.reporter.Calls("ShowPhoneText")) {
        if (texts.empty() || texts.back() != call.text) {
            texts.push_back(call.text);
        }
    }
    return texts;
}

TEST(SearchThread, KeepsThePhoneTextCurrentAsTheModemAppearsAnswersVanishesAndReturns) {
    LineBench lab;
    lab.bench.StartSearch(0);
    lab.clock.Sleep(5000);
    EXPECT_TRUE(lab.reporter.Calls("ShowPhoneText").empty());  // no ports yet: nothing shown

    // Its first round of probes goes unanswered; from the second on it answers.
    sim::ModemConfig config;
    config.faults.push_back({.kind = RequestKind::DiagEsn, .times = 4});
    config.faults.push_back({.kind = RequestKind::DiagBuildId, .times = 2});
    lab.bus.AddModem(config);
    lab.clock.Sleep(10000);
    EXPECT_EQ(ShownTexts(lab), (std::vector<std::string>{"No Phone", kBuildId}));
    EXPECT_EQ(lab.Line().GetPhoneState(), PhoneState::Answered);
    EXPECT_EQ(lab.reporter.Calls("ShowDiagPort").back().value, 5);

    lab.bench.SearchThread(0)->Pause();
    ResetModem(lab.Line(), false);  // gone for the length of its restart
    lab.bench.SearchThread(0)->Resume();
    lab.clock.Sleep(3000);
    const size_t shownWhileGone = lab.reporter.Calls("ShowPhoneText").size();
    lab.clock.Sleep(3000);
    EXPECT_EQ(lab.reporter.Calls("ShowPhoneText").size(), shownWhileGone);

    lab.clock.Sleep(10000);
    EXPECT_EQ(ShownTexts(lab).back(), kBuildId);
    EXPECT_EQ(lab.Line().GetPhoneState(), PhoneState::Answered);
}

TEST(SearchThread, APauseWaitsForTheRoundToEndAndLeavesTheLinkQuiet) {
    LineBench lab;
    sim::ModemConfig config;
    // Slow answers make every round long, so the pause lands inside one.
    config.faults.push_back(
        {.kind = RequestKind::DiagBuildId, .times = 0, .action = FaultAction::Delay, .value = 250});
    auto modem = lab.bus.AddModem(config);
    lab.bench.StartSearch(0);
    lab.clock.Sleep(4100);

    lab.bench.SearchThread(0)->Pause();
    EXPECT_EQ(lab.reporter.Calls().back().operation, "ShowDiagPort");
    const uint64_t requests = modem.Report().requestTotal;
    lab.clock.Sleep(30000);
    EXPECT_EQ(modem.Report().requestTotal, requests);

    // The job that takes the line over finds the link clean.
    EXPECT_TRUE(ProbeModem(lab.Line()));
    EXPECT_EQ(lab.Line().PhoneText(), kBuildId);
}

std::set<RequestKind> KindsSeen(const sim::ModemBus::Modem& modem) {
    std::set<RequestKind> kinds;
    for (const sim::SeenRequest& request : modem.Report().requests) {
        kinds.insert(request.kind);
    }
    return kinds;
}

struct StuckCase {
    const char* name;
    sim::StartIn startIn;
    // Everything the modem sees: the DIAG probe reaches it as requests it does not know, and
    // nothing is asked that would move it on.
    std::set<RequestKind> seen;
};

// An upgrade cut off half-way leaves the modem where the normal search would never see it.
TEST(SearchThread, SeesAModemStuckInDownloadModeOrTheFlashProgrammerAsNeedingRepair) {
    const std::vector<StuckCase> cases = {
        {"download mode", sim::StartIn::Download, {RequestKind::DloadOther, RequestKind::DloadNop}},
        {"flash programmer",
         sim::StartIn::Programmer,
         {RequestKind::StreamOther, RequestKind::StreamHello}},
    };
    for (const StuckCase& c : cases) {
        LineBench lab;
        auto modem = lab.bus.AddModem({.startIn = c.startIn});
        lab.bench.StartSearch(0);
        lab.clock.Sleep(30000);

        EXPECT_EQ(lab.Line().GetPhoneState(), PhoneState::NeedsRepair) << c.name;
        EXPECT_EQ(ShownTexts(lab), (std::vector<std::string>{std::string(kNeedsRepairText)}))
            << c.name;
        EXPECT_EQ(KindsSeen(modem), c.seen) << c.name;
    }
}

struct HealthyCase {
    const char* name;
    std::vector<sim::Fault> faults;
};

// The other protocols are asked only of a modem silent to DIAG, so that a normal modem's round
// costs nothing more and it never sees a request of download mode or the programmer.
TEST(SearchThread, NeverAsksAModemThatAnswersDiagAnotherProtocol) {
    const std::vector<HealthyCase> cases = {
        {"answers at once", {}},
        {"answers the second probe of a round",
         {{.kind = RequestKind::DiagEsn, .times = 3},
          {.kind = RequestKind::DiagBuildId, .times = 1}}},
    };
    for (const HealthyCase& c : cases) {
        LineBench lab;
        auto modem = lab.bus.AddModem({.faults = c.faults});
        lab.bench.StartSearch(0);
        lab.clock.Sleep(30000);

        EXPECT_EQ(lab.Line().GetPhoneState(), PhoneState::Answered) << c.name;
        const std::set<RequestKind> probes = {RequestKind::DiagEsn, RequestKind::DiagBuildId,
                                              RequestKind::QcDmg};
        for (RequestKind kind : KindsSeen(modem)) {
            EXPECT_TRUE(probes.contains(kind)) << c.name << ": " << sim::RequestKindName(kind);
        }
    }
}

// START must not wait for the idle second between the search's exchanges.
TEST(SearchThread, APauseEndsTheWaitBetweenRoundsAtOnce) {
    LineBench lab;
    lab.bus.AddModem({});
    lab.bench.StartSearch(0);
    for (uint64_t at : {1500u, 3600u, 6200u}) {
        lab.clock.Sleep(static_cast<uint32_t>(at - lab.clock.Now()));
        const uint64_t asked = lab.clock.Now();
        lab.bench.SearchThread(0)->Pause();
        EXPECT_LE(lab.clock.Now() - asked, 5u) << "paused at " << at << " ms";
        lab.bench.SearchThread(0)->Resume();
    }
}

}  // namespace
}  // namespace varnholt
