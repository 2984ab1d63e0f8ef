// The tool's AT channel against the simulated modem's AT port.
#include <gtest/gtest.h>

#include "link/at_channel.h"
#include "sim_harness.h"

namespace varnholt::sim {
namespace {

// The parameter turns the modem's command echo on or off; the same expectations must hold both
// ways.
class SimAtChannelTest : public ::testing::TestWithParam<bool> {
  protected:
    // Called by each test rather than from SetUp, because the faults must be known when the modem
    // is added.
    void Start(std::vector<Fault> faults = {}) {
        modem_.emplace(sim_.bus.AddModem({.factoryVersion = "BD_EENORDVIKDASTELV1.0.0B02",
                                          .echo = GetParam(),
                                          .faults = std::move(faults)}));
        channel_ = std::make_unique<AtChannel>(sim_.factory.Create(), sim_.clock);
        ASSERT_TRUE(channel_->Port().Open(6, 115200, 8, 1));
        channel_->SetTimeout(1000);
        channel_->SetTries(2);
    }

    SimHarness sim_;
    std::optional<ModemBus::Modem> modem_;
    std::unique_ptr<AtChannel> channel_;
};

TEST_P(SimAtChannelTest, EveryCommandOfTheToolSucceeds) {
    Start();
    std::string version;
    ASSERT_TRUE(channel_->GetVersion(version));
    EXPECT_EQ(version, "BD_EENORDVIKDASTELV1.0.0B02");
    EXPECT_EQ(channel_->QueryDiag(), 6);
    EXPECT_TRUE(channel_->SetDiag(0));
    EXPECT_EQ(channel_->QueryDiag(), 0);
    EXPECT_TRUE(channel_->SetDiag(6));
    for (const char* command : {"AT+KCDRUN=E", "AT+KCDRUN=8", "AT+KCDRUN=F", "AT+KCDRUN=9"}) {
        EXPECT_TRUE(channel_->SendRaw(command)) << command;
    }
    // The modem refuses this command, yet it still appears in the request log below.
    EXPECT_FALSE(channel_->SendRaw("AT+KCDRUN=X"));

    std::vector<std::string> seen;
    for (const auto& request : modem_->Report().requests) {
        seen.push_back(request.text);
    }
    // Each command is listed once although two tries are allowed, so an error answer, as for the
    // last one, does not lead to a second try.
    const std::vector<std::string> expected = {
        "AT+GMR",      "AT+KDIAG?",   "AT+KDIAG=0",  "AT+KDIAG?",   "AT+KDIAG=6",
        "AT+KCDRUN=E", "AT+KCDRUN=8", "AT+KCDRUN=F", "AT+KCDRUN=9", "AT+KCDRUN=X"};
    EXPECT_EQ(seen, expected);
}

TEST_P(SimAtChannelTest, FaultsFailTheCommand) {
    // With times at 0 the silence outlasts both tries. The second fault strikes once, so the first
    // query fails and returns 0, which is also what a query returns after SetDiag(0), and the next
    // returns the real 6.
    Start({{.kind = RequestKind::AtGmr, .times = 0, .action = FaultAction::Silence},
           {.kind = RequestKind::AtKdiagQuery, .action = FaultAction::AtError}});
    std::string version;
    EXPECT_FALSE(channel_->GetVersion(version));
    EXPECT_EQ(channel_->QueryDiag(), 0);
    EXPECT_EQ(channel_->QueryDiag(), 6);
}

// Names the two runs of each test On and Off instead of by index.
INSTANTIATE_TEST_SUITE_P(Echo, SimAtChannelTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

}  // namespace
}  // namespace varnholt::sim
