#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "line_bench.h"
#include "support/temp_folder.h"
#include "worker/boot_programmer_load.h"
#include "worker/modem_control.h"

namespace varnholt {
namespace {

using sim::FaultAction;
using sim::ModemPhase;
using sim::RequestKind;

// The design waits 500 + 50 + 50 + 50 + 5,000 ms; the fast pacing until the boot loader
// answers, which it does once it has started.
TEST(SwitchToDownloadMode, ReachesTheBootLoaderAfterItsWaits) {
    LineBench lab;
    auto modem = lab.Plug();
    ASSERT_TRUE(OpenDiagPort(lab.Line(), 5));
    const uint64_t start = lab.clock.Now();

    EXPECT_TRUE(SwitchToDownloadMode(lab.Line()));
    const uint64_t took = lab.clock.Now() - start;
    if (DesignPacing()) {
        EXPECT_GE(took, 5650u);
    } else {
        EXPECT_GE(took, sim::ModemConfig{}.downloaderStartMs);
        EXPECT_LT(took, 5650u);
    }
    EXPECT_EQ(modem.Report().phase, ModemPhase::Downloader);
    EXPECT_EQ(Seen(modem, RequestKind::DloadParams).size(), 1u);
}

TEST(SwitchToDownloadMode, ABootLoaderAnsweringTheFirstNoOperationIsAskedForItsFlashAtOnce) {
    LineBench lab;
    auto modem = lab.Plug();
    ASSERT_TRUE(OpenDiagPort(lab.Line(), 5));

    ASSERT_TRUE(SwitchToDownloadMode(lab.Line()));
    const auto nops = Seen(modem, RequestKind::DloadNop);
    const auto params = Seen(modem, RequestKind::DloadParams);
    ASSERT_FALSE(nops.empty());
    ASSERT_EQ(nops.size() == 1, DesignPacing());  // in fast pacing also the wait's no-operation
    ASSERT_EQ(params.size(), 1u);
    EXPECT_LT(params[0].time - nops.back().time, 100u);
}

TEST(SwitchToDownloadMode, AModemThatNeverGetsReadyIsPolled100Times500MsApart) {
    LineBench lab;
    sim::ModemConfig config;
    // Far more than the 100 polls made, so the modem is never ready within this test.
    config.readyAfterPolls = 1000000;
    auto modem = lab.Plug(config);
    ASSERT_TRUE(OpenDiagPort(lab.Line(), 5));

    EXPECT_FALSE(SwitchToDownloadMode(lab.Line()));
    const auto polls = Seen(modem, RequestKind::DiagReady);
    ASSERT_EQ(polls.size(), 100u);
    // The gap counts from one request to the next, so it holds the 500 ms wait and the exchange
    // itself. 100 polls take about 50 s of virtual time.
    for (size_t i = 1; i < polls.size(); ++i) {
        EXPECT_GE(polls[i].time - polls[i - 1].time, 500u);
        EXPECT_LT(polls[i].time - polls[i - 1].time, 600u);
    }
    // Giving up on the polls must also keep the switch request from being sent.
    EXPECT_TRUE(Seen(modem, RequestKind::DiagDownloader).empty());
}

// One stage that goes unanswered: tries counts every send of its request, the first included, and
// neverSent shows that the switch stopped there.
struct FailingStage {
    std::string name;
    RequestKind request;
    size_t tries;
    RequestKind neverSent;  // the next stage's request
    friend void PrintTo(const FailingStage& c, std::ostream* os) { *os << c.name; }
};

class SwitchToDownloadModeFailure : public testing::TestWithParam<FailingStage> {};

TEST_P(SwitchToDownloadModeFailure, GivesUpAfterTheStagesTries) {
    const FailingStage& stage = GetParam();
    LineBench lab;
    sim::ModemConfig config;
    config.faults.push_back(Always(stage.request, FaultAction::Silence));
    auto modem = lab.Plug(config);
    ASSERT_TRUE(OpenDiagPort(lab.Line(), 5));

    EXPECT_FALSE(SwitchToDownloadMode(lab.Line()));
    // The boot loader's tries come after the switch's wait, which in fast pacing asked too.
    const std::vector<sim::SeenRequest> switched = Seen(modem, RequestKind::DiagDownloader);
    const uint64_t from = stage.request == RequestKind::DloadNop ? switched.back().time + 5000 : 0;
    EXPECT_EQ(SeenFrom(modem, stage.request, from).size(), stage.tries);
    EXPECT_TRUE(Seen(modem, stage.neverSent).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Stages, SwitchToDownloadModeFailure,
    testing::Values(FailingStage{"Code5C", RequestKind::Diag5C, 4, RequestKind::DiagSpc},
                    FailingStage{"Offline", RequestKind::DiagOffline, 4, RequestKind::DiagReady},
                    FailingStage{"BootLoaderNoOperation", RequestKind::DloadNop, 6,
                                 RequestKind::DloadParams}),
    [](const testing::TestParamInfo<FailingStage>& info) { return info.param.name; });

// A state to reset from and what the reset should do there. The result of arrange is passed to
// ResetModem as its second argument, so it describes the link and not the modem.
struct ResetCase {
    std::string name;
    // Takes the plugged-in modem to where the run ended; returns whether the link is in Dload mode.
    std::function<bool(LineBench&, sim::ModemBus::Modem&, const std::filesystem::path&)> arrange;
    std::vector<RequestKind> sent;  // by ResetModem, in order
    ModemPhase phaseAfter;
};

void PrintTo(const ResetCase& c, std::ostream* out) {
    *out << c.name;
}

class ResetModemTest : public testing::TestWithParam<ResetCase> {};

TEST_P(ResetModemTest, SendsTheResetThatTheRunningSoftwareUnderstands) {
    const ResetCase& c = GetParam();
    TempFolder folder;
    LineBench lab;
    auto modem = lab.Plug();
    ASSERT_TRUE(OpenDiagPort(lab.Line(), 5));
    const bool linkInDloadMode = c.arrange(lab, modem, folder.Path());
    const uint64_t before = modem.Report().requestTotal;

    ResetModem(lab.Line(), linkInDloadMode);

    std::vector<RequestKind> sent;
    const sim::ModemReport report = modem.Report();
    ASSERT_LE(report.requestTotal - before, report.requests.size());
    for (auto request = report.requests.end() - static_cast<long>(report.requestTotal - before);
         request != report.requests.end(); ++request) {
        sent.push_back(request->kind);
    }
    EXPECT_EQ(sent, c.sent);
    EXPECT_EQ(lab.Line().GetPhoneState(), PhoneState::NoPhone);
    lab.Line().Wait(20000);
    EXPECT_EQ(modem.Report().phase, c.phaseAfter);
}

bool InNormalOperation(LineBench&, sim::ModemBus::Modem&, const std::filesystem::path&) {
    return false;
}

bool InDownloadMode(LineBench& lab, sim::ModemBus::Modem&, const std::filesystem::path&) {
    EXPECT_TRUE(SwitchToDownloadMode(lab.Line()));
    return true;
}

// Returns false although the modem went through download mode, because starting the programmer
// moves the link on to the streaming protocol. The 4096 bytes load as four blocks of 1017 and one
// of 28.
bool InFlashProgrammer(LineBench& lab, sim::ModemBus::Modem&, const std::filesystem::path& folder) {
    PlaceProgrammer(lab.Line(), folder, 4096);
    EXPECT_TRUE(SwitchToDownloadMode(lab.Line()));
    EXPECT_TRUE(LoadBootProgrammer(lab.Line()));
    EXPECT_TRUE(StartBootProgrammer(lab.Line()));
    return false;
}

INSTANTIATE_TEST_SUITE_P(
    Protocols, ResetModemTest,
    testing::Values(
        ResetCase{
            "NormalOperation", InNormalOperation, {RequestKind::DiagReset}, ModemPhase::Normal},
        ResetCase{"BootLoader", InDownloadMode, {RequestKind::DloadReset}, ModemPhase::Normal},
        ResetCase{
            "FlashProgrammer", InFlashProgrammer, {RequestKind::StreamReset}, ModemPhase::Normal},
        // The link spoke the streaming protocol, but the boot loader refused the greeting.
        ResetCase{
            "ProgrammerThatNeverStarted",
            [](LineBench& lab, sim::ModemBus::Modem& modem, const std::filesystem::path& folder) {
                // The helper's true is dropped, because the hello that follows takes the link out
                // of Dload mode. That hello is sent before the count is taken, so the DloadOther
                // expected below comes from ResetModem, which then falls back to the boot loader's
                // own reset.
                InDownloadMode(lab, modem, folder);
                lab.Line().Link().StreamHello();
                return false;
            },
            {RequestKind::DloadOther, RequestKind::DloadReset},
            ModemPhase::Normal},
        ResetCase{
            "SilentProgrammer",
            [](LineBench& lab, sim::ModemBus::Modem& modem, const std::filesystem::path& folder) {
                InFlashProgrammer(lab, modem, folder);
                // Added once the programmer runs, so only the reset goes unanswered. After three
                // tries ResetModem sends one request that the programmer does not know, and the
                // modem stays in the programmer.
                modem.AddFault(Always(RequestKind::StreamReset, FaultAction::Silence));
                return false;
            },
            {RequestKind::StreamReset, RequestKind::StreamReset, RequestKind::StreamReset,
             RequestKind::StreamOther},
            ModemPhase::Programmer}),
    [](const testing::TestParamInfo<ResetCase>& info) { return info.param.name; });

}  // namespace
}  // namespace varnholt
