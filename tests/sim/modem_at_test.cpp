/*
 * Talks to a simulated modem through its AT port and compares whole replies, echo included. Each
 * test gets a fresh bus and modem from SetUp, and Send carries one command out and its reply back
 * as text. Settings such as the echo last from one Send to the next, so the order of commands
 * within a test matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "sim_harness.h"

namespace varnholt::sim {
namespace {

class ModemAtTest : public ::testing::Test {
  protected:
    void SetUp() override {
        modem_.emplace(sim_.bus.AddModem({.factoryVersion = "BD_NORDVIKDASTELV1.0.0B06"}));
        port_ = sim_.OpenPort(6);
        ASSERT_TRUE(port_);
    }
    std::string Send(const std::string& command) {
        const std::string line = command + "\r";
        Bytes reply = sim_.Exchange(*port_, Bytes(line.begin(), line.end()), 100);
        return std::string(reply.begin(), reply.end());
    }

    // Members are destroyed in reverse order, so the port goes before the bus that it came from.
    SimHarness sim_;
    std::optional<ModemBus::Modem> modem_;
    std::unique_ptr<SerialDevice> port_;
};

TEST_F(ModemAtTest, AnswersItsCommandsWithEcho) {
    const std::pair<const char*, const char*> cases[] = {
        {"AT+GMR", "AT+GMR\r\r\n+GMR: BD_NORDVIKDASTELV1.0.0B06 1 [Nov 07 2008]\r\n\r\nOK\r\n"},
        {"AT+KDIAG?", "AT+KDIAG?\r\r\n+KDIAG: 6\r\n\r\nOK\r\n"},
        {"at+kcdrun=e", "at+kcdrun=e\r\r\nOK\r\n"},
        {"AT+KCDRUN=8", "AT+KCDRUN=8\r\r\nOK\r\n"},
        {"AT+KCDRUN=F", "AT+KCDRUN=F\r\r\nOK\r\n"},
        {"AT+KCDRUN=9", "AT+KCDRUN=9\r\r\nOK\r\n"},
        {"AT+KCDRUN=7", "AT+KCDRUN=7\r\r\nERROR\r\n"},
        {"AT+KDIAG=3", "AT+KDIAG=3\r\r\nERROR\r\n"},
        {"ATD123", "ATD123\r\r\nERROR\r\n"},
    };
    for (const auto& [command, answer] : cases) {
        EXPECT_EQ(Send(command), answer);
    }
}

// ATE0 is still echoed itself and ATE1 is not: the switch counts from the next command on.
TEST_F(ModemAtTest, EchoCanBeSwitchedOff) {
    EXPECT_EQ(Send("ATE0"), "ATE0\r\r\nOK\r\n");
    EXPECT_EQ(Send("AT+KDIAG?"), "\r\n+KDIAG: 6\r\n\r\nOK\r\n");
    EXPECT_EQ(Send("ATE1"), "\r\nOK\r\n");
    EXPECT_EQ(Send("AT"), "AT\r\r\nOK\r\n");
}

// Port 5 is the DIAG port; the AT port in use here stays open throughout.
TEST_F(ModemAtTest, KdiagSwitchesTheDiagPort) {
    EXPECT_EQ(Send("AT+KDIAG=0"), "AT+KDIAG=0\r\r\nOK\r\n");
    EXPECT_FALSE(sim_.OpenPort(5));
    EXPECT_EQ(Send("AT+KDIAG=6"), "AT+KDIAG=6\r\r\nOK\r\n");
    EXPECT_TRUE(sim_.OpenPort(5));
    EXPECT_EQ(modem_->Report().kdiagMode, 6);
}

// A fault without a count hits once, so the second KCDRUN succeeds. Silence swallows the echo too.
TEST_F(ModemAtTest, FaultsSilenceOrRefuseACommand) {
    modem_->AddFault({.kind = RequestKind::AtGmr, .action = FaultAction::Silence});
    modem_->AddFault({.kind = RequestKind::AtKcdrun, .action = FaultAction::AtError});
    EXPECT_EQ(Send("AT+GMR"), "");
    EXPECT_EQ(Send("AT+KCDRUN=E"), "AT+KCDRUN=E\r\r\nERROR\r\n");
    EXPECT_EQ(Send("AT+KCDRUN=E"), "AT+KCDRUN=E\r\r\nOK\r\n");
}

}  // namespace
}  // namespace varnholt::sim
