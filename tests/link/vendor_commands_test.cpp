/*
 * Checks how the link judges replies that start with 0x4B, for the download check and for two
 * switch commands. AnswerEach sets the reply, one command runs, and its result, LastError and the
 * number of writes are compared. The write count runs on through a test, so later expectations
 * build on earlier ones.
 */
#include <gtest/gtest.h>

#include <string>

#include "link/link_fixture.h"

namespace varnholt {
namespace {

const std::array<uint8_t, 128> kVersionBlock{};

// Replies are judged as received: the trailing bytes need not be a good FCS.
Bytes CheckReply(uint8_t subsystem, uint32_t result) {
    // The result goes in low byte first, after four header bytes: code 3 becomes 0x03 0x00 0x00
    // 0x00.
    return {0x4B,
            subsystem,
            0x05,
            0x00,
            static_cast<uint8_t>(result),
            static_cast<uint8_t>(result >> 8),
            static_cast<uint8_t>(result >> 16),
            static_cast<uint8_t>(result >> 24),
            0x12,
            0x34,
            0x7E};
}

// A lastError of "earlier" means that the check must leave the stored error alone, as for code 4,
// a foreign subsystem or a short reply.
struct CheckCase {
    const char* name;
    Bytes reply;
    bool passed;
    const char* lastError;
};

void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

class DownloadCheckTest : public LinkTest, public testing::WithParamInterface<CheckCase> {};

TEST_P(DownloadCheckTest, JudgesTheResultCode) {
    const CheckCase& c = GetParam();
    // A known text set beforehand tells an untouched error from a cleared one.
    link_.SetLastError("earlier");
    AnswerEach(c.reply);
    EXPECT_EQ(link_.DownloadCheck(kVersionBlock, 0xA3), c.passed);
    EXPECT_EQ(link_.LastError(), c.lastError);
    EXPECT_EQ(WriteCount(), 1u);  // the first reply ends the exchange, whatever it says
}

INSTANTIATE_TEST_SUITE_P(
    Results, DownloadCheckTest,
    testing::Values(CheckCase{"Passed", CheckReply(0xA3, 0), true, "earlier"},
                    CheckCase{"PublicKey", CheckReply(0xA3, 1), false,
                              "Cannot pass the download check, Since public key error"},
                    CheckCase{"MainVersion", CheckReply(0xA3, 2), false,
                              "Cannot pass the download check, Since main ver error"},
                    CheckCase{"CompareVersion", CheckReply(0xA3, 3), false,
                              "Cannot pass the download check, Since compare ver error"},
                    CheckCase{"OtherCode", CheckReply(0xA3, 4), false, "earlier"},
                    CheckCase{"OtherSubsystem", CheckReply(0xA4, 0), false, "earlier"},
                    CheckCase{"CutShort", {0x4B, 0xA3, 0x05, 0x00, 0x00, 0x7E}, false, "earlier"}),
    [](const testing::TestParamInfo<CheckCase>& info) { return info.param.name; });

TEST_F(LinkTest, DownloadCheckOfASilentModemTriesThreeTimes) {
    const uint64_t took = Timed([&] { EXPECT_FALSE(link_.DownloadCheck(kVersionBlock, 0xA3)); });
    EXPECT_EQ(link_.LastError(),
              "Cannot pass the download check, Since Port Cannot Receive Desired Data from the "
              "Phone");
    EXPECT_EQ(WriteCount(), 3u);
    // Three unanswered tries take 30000 in all, so each waits 10000; the upper bound leaves 60 for
    // the rest.
    EXPECT_GE(took, 30000u);
    EXPECT_LE(took, 30060u);
}

TEST_F(LinkTest, SwitchesNeedTheirAcceptedReply) {
    AnswerEach({0x4B, 0xA1, 0x00, 0x00, 0x00, 0x99, 0x7E});
    EXPECT_TRUE(link_.SetAutorun(1));
    // Same command, but byte 4 is 1 instead of 0, which counts as a refusal.
    AnswerEach({0x4B, 0xA1, 0x00, 0x00, 0x01, 0x99, 0x7E});
    EXPECT_FALSE(link_.SetAutorun(1));
    AnswerEach({0x4B, 0xAA, 0x00, 0x00, 0x00, 0x99, 0x7E});
    EXPECT_TRUE(link_.SetDownMode(0));
    // A zero result for 0xA1 must not satisfy this command, whose own reply carries 0xAA.
    AnswerEach({0x4B, 0xA1, 0x00, 0x00, 0x00, 0x99, 0x7E});
    EXPECT_FALSE(link_.SetDownMode(0));
    EXPECT_EQ(WriteCount(), 4u);

    // Without an answer each switch is written once and not repeated, unlike the download check:
    // the count goes from 4 to 6.
    AnswerEach({});
    EXPECT_FALSE(link_.SetAutorun(0));
    EXPECT_EQ(link_.LastError(),
              "Cannot Set Autorun , Since Port Cannot Receive Desired Data from the Phone");
    EXPECT_FALSE(link_.SetDownMode(0));
    EXPECT_EQ(link_.LastError(), "Port Cannot Receive Desired Data from the Phone");
    EXPECT_EQ(WriteCount(), 6u);
}

}  // namespace
}  // namespace varnholt
