#include <gtest/gtest.h>

#include "line_bench.h"
#include "worker/modem_control.h"

namespace varnholt {
namespace {

using sim::FaultAction;
using sim::ModemPhase;
using sim::RequestKind;

TEST(SwitchToDownloadMode, ReachesTheBootLoaderAfterItsFixedWaits) {
    LineBench lab;
    auto modem = lab.Plug();
    ASSERT_TRUE(OpenDiagPort(lab.Line(), 5));
    const uint64_t start = lab.clock.Now();

    EXPECT_TRUE(SwitchToDownloadMode(lab.Line()));
    EXPECT_GE(lab.clock.Now() - start, 5650u);  // 500 + 50 + 50 + 50 + 5,000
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
    ASSERT_EQ(nops.size(), 1u);
    ASSERT_EQ(params.size(), 1u);
    EXPECT_LT(params[0].time - nops[0].time, 100u);
}

TEST(SwitchToDownloadMode, AModemThatNeverGetsReadyIsPolled100Times500MsApart) {
    LineBench lab;
    sim::ModemConfig config;
    config.readyAfterPolls = 1000000;
    auto modem = lab.Plug(config);
    ASSERT_TRUE(OpenDiagPort(lab.Line(), 5));

    EXPECT_FALSE(SwitchToDownloadMode(lab.Line()));
    const auto polls = Seen(modem, RequestKind::DiagReady);
    ASSERT_EQ(polls.size(), 100u);
    for (size_t i = 1; i < polls.size(); ++i) {
        EXPECT_GE(polls[i].time - polls[i - 1].time, 500u);
        EXPECT_LT(polls[i].time - polls[i - 1].time, 600u);
    }
    EXPECT_TRUE(Seen(modem, RequestKind::DiagDownloader).empty());
}

struct FailingStage {
    std::string name;
    RequestKind request;
    size_t tries;
    RequestKind neverSent;  // the next stage's request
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
    EXPECT_EQ(Seen(modem, stage.request).size(), stage.tries);
    EXPECT_TRUE(Seen(modem, stage.neverSent).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Stages, SwitchToDownloadModeFailure,
    testing::Values(FailingStage{"Code5C", RequestKind::Diag5C, 4, RequestKind::DiagSpc},
                    FailingStage{"Offline", RequestKind::DiagOffline, 4, RequestKind::DiagReady},
                    FailingStage{"BootLoaderNoOperation", RequestKind::DloadNop, 6,
                                 RequestKind::DloadParams}),
    [](const testing::TestParamInfo<FailingStage>& info) { return info.param.name; });

TEST(ResetModem, SendsTheResetOfTheProtocolTheModemSpeaks) {
    LineBench lab;
    auto modem = lab.Plug();
    ASSERT_TRUE(OpenDiagPort(lab.Line(), 5));
    ResetModem(lab.Line(), false);
    EXPECT_EQ(Seen(modem, RequestKind::DiagReset).size(), 1u);
    EXPECT_EQ(lab.Line().GetPhoneState(), PhoneState::NoPhone);

    LineBench inDownload;
    auto loader = inDownload.Plug();
    ASSERT_TRUE(OpenDiagPort(inDownload.Line(), 5));
    ASSERT_TRUE(SwitchToDownloadMode(inDownload.Line()));
    ResetModem(inDownload.Line(), true);
    EXPECT_EQ(Seen(loader, RequestKind::DloadReset).size(), 1u);
    EXPECT_TRUE(Seen(loader, RequestKind::DiagReset).empty());
}

}  // namespace
}  // namespace varnholt
