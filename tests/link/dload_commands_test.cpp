/*
 * Tests the boot loader commands of PhoneLink against the same kind of scripted peer, with replies
 * that carry a flag at both ends. The commands differ in what they accept: a write takes any valid
 * reply but a NAK, a no-operation needs an ACK, and the flash query succeeds even on a foreign
 * reply but then leaves its result empty. They also differ in repeats and time-outs, which the
 * tests read from WriteCount and Timed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "link/link_fixture.h"

namespace varnholt {
namespace {

// A complete frame: opening flag, the code 0x02, two FCS bytes, closing flag.
const Bytes kAck = {0x7E, 0x02, 0x6A, 0xD3, 0x7E};
// One byte more than the 1033 a request can carry, so that the oversized write still points at
// real data.
const uint8_t kData[1034] = {};

// A reason number sent in a NAK and the words LastError must end with; empty for numbers that have
// no text.
struct NakCase {
    uint16_t reason;
    const char* text;
};

void PrintTo(const NakCase& c, std::ostream* os) {
    *os << c.reason;
}

class DloadNakTest : public LinkTest, public testing::WithParamInterface<NakCase> {};

// A NAK is the code 0x03 and a reason with its high byte first, the reverse of the order in NV
// replies: reason 7 goes out as 0x00, 0x07. Here a refusal is repeated, unlike an NV refusal, so
// three requests are sent.
TEST_P(DloadNakTest, WriteFailsAfterThreeRefusalsNamingTheReason) {
    const NakCase& c = GetParam();
    AnswerEach(
        FlaggedReply({0x03, static_cast<uint8_t>(c.reason >> 8), static_cast<uint8_t>(c.reason)}));
    EXPECT_FALSE(link_.DloadWrite(kData, 0x00800000, 16));
    EXPECT_EQ(WriteCount(), 3u);
    EXPECT_EQ(link_.LastError(),
              std::string("Write a Block of Data to Memory Failed, Since ") + c.text);
}

INSTANTIATE_TEST_SUITE_P(Reasons, DloadNakTest,
                         testing::Values(NakCase{1, "invalid frame check sequence"},
                                         NakCase{2, "destination address is invalid"},
                                         NakCase{3, "operation length is invalid"},
                                         NakCase{4, "packet was too short for this cmd"},
                                         NakCase{5, "packet was too long for phone's buffer"},
                                         NakCase{6, "packet command code was unknown"},
                                         NakCase{7, "operation did not succeed"},
                                         NakCase{8, "intelligent ID code was wrong"},
                                         NakCase{9, "programming voltage out of spec"},
                                         NakCase{10, "readback verify did not match"},
                                         NakCase{11, "not permitted without unlock"},
                                         NakCase{12, "invalid security code"}, NakCase{13, ""},
                                         NakCase{0x0100, ""}),  // big-endian: this is 256, not 1
                         [](const testing::TestParamInfo<NakCase>& info) {
                             return "Reason" + std::to_string(info.param.reason);
                         });

TEST_F(LinkTest, DloadWriteIsAcceptedByAnythingButANak) {
    // The code 0x0D is neither ACK nor NAK. The write takes it at the first try, while DloadNop
    // fails on the same reply.
    AnswerEach(FlaggedReply({0x0D}));
    EXPECT_TRUE(link_.DloadWrite(kData, 0x00800000, 1017));
    EXPECT_EQ(WriteCount(), 1u);
}

// Checks both sides of the limit. 1034 bytes fail before anything is sent, so the count stays 0;
// 1033 bytes go through.
TEST_F(LinkTest, DloadWriteLargerThanTheRequestAreaIsRefusedUnsent) {
    EXPECT_FALSE(link_.DloadWrite(kData, 0x00800000, 1034));
    EXPECT_EQ(WriteCount(), 0u);
    EXPECT_EQ(link_.LastError(),
              "Write a Block of Data to Memory Failed, Since the data of 1034 bytes is larger than "
              "the 1033 bytes a request can carry");

    AnswerEach(kAck);
    EXPECT_TRUE(link_.DloadWrite(kData, 0x00800000, 1033));
}

TEST_F(LinkTest, DloadNopNeedsAnAck) {
    AnswerEach(kAck);
    EXPECT_TRUE(link_.DloadNop());

    AnswerEach(FlaggedReply({0x0D}));
    EXPECT_FALSE(link_.DloadNop());
    EXPECT_EQ(link_.LastError(),
              "Cannot Do No Operation, Since the Phone Answered with Code 0x0D instead of ACK");

    // A NAK is reported by its reason, here 6, and not by the "instead of ACK" text that other
    // codes get.
    AnswerEach(FlaggedReply({0x03, 0x00, 0x06}));
    EXPECT_FALSE(link_.DloadNop());
    EXPECT_EQ(link_.LastError(), "Cannot Do No Operation, Since packet command code was unknown");
}

TEST_F(LinkTest, SilentBootLoaderCommands) {
    // One try with a time-out of 20000 ms, plus up to 20 ms of slack.
    uint64_t took = Timed([&] { EXPECT_FALSE(link_.DloadNop()); });
    EXPECT_EQ(link_.LastError(),
              "Cannot Do No Operation, Since Port Cannot Receive Desired Data from the Phone");
    EXPECT_EQ(WriteCount(), 1u);
    EXPECT_GE(took, 20000u);
    EXPECT_LE(took, 20020u);

    // Three tries of 2000 ms each make 6000, with 20 ms of slack for each try. Added to the
    // request before, the count is 4.
    took = Timed([&] { EXPECT_FALSE(link_.DloadGo(0x0080, 0)); });
    EXPECT_EQ(link_.LastError(),
              "Cannot begin execution at an address, Since Port Cannot Receive Desired Data from "
              "the Phone");
    EXPECT_EQ(WriteCount(), 4u);
    EXPECT_GE(took, 6000u);
    EXPECT_LE(took, 6060u);

    FlashInfo info;
    // A leftover value, to show that a failed query resets the struct instead of leaving old data
    // in it.
    info.version = 9;
    EXPECT_FALSE(link_.DloadGetFlashInfo(info));
    EXPECT_EQ(info.version, 0);
    EXPECT_EQ(link_.LastError(),
              "Cannot Get flash Information, Since Port Cannot Receive Desired Data from the "
              "Phone");
    EXPECT_EQ(WriteCount(), 5u);
}

// The first two fields are sent in the reply; the other three are what FlashInfo must hold after
// parsing.
struct FlashSizeCase {
    uint8_t sizeCode;
    uint8_t typeCode;
    uint32_t flashSize;
    uint8_t storedSize;
    uint8_t storedType;
};

// Without the cast, a uint8_t would be printed as a character.
void PrintTo(const FlashSizeCase& c, std::ostream* os) {
    *os << int(c.sizeCode);
}

class FlashInfoTest : public LinkTest, public testing::WithParamInterface<FlashSizeCase> {};

TEST_P(FlashInfoTest, ParsesTheParameterReply) {
    const FlashSizeCase& c = GetParam();
    // The four bytes after the two versions are a word with its low byte first: 0x44, 0x33, 0x22,
    // 0x11 give 0x11223344.
    AnswerEach(
        FlaggedReply({0x08, 0x05, 0x02, 0x44, 0x33, 0x22, 0x11, 0x99, c.sizeCode, c.typeCode}));
    FlashInfo info;
    ASSERT_TRUE(link_.DloadGetFlashInfo(info));
    EXPECT_EQ(info.replyCode, 0x08);
    EXPECT_EQ(info.version, 0x05);
    EXPECT_EQ(info.minimumVersion, 0x02);
    EXPECT_EQ(info.parameterWord, 0x11223344u);
    EXPECT_EQ(info.parameterByte, 0x99);
    // The size code as received is kept apart from the stored one: an unknown code 9 stays 9 here,
    // while sizeCode and flashSize become 0.
    EXPECT_EQ(info.sizeCodeReceived, c.sizeCode);
    EXPECT_EQ(info.flashSize, c.flashSize);
    EXPECT_EQ(info.sizeCode, c.storedSize);
    EXPECT_EQ(info.typeCode, c.storedType);
    EXPECT_STREQ(info.firstName, "Unknown");
    EXPECT_STREQ(info.secondName, "Unknown");
}

// Codes 2 and 3 both mean 0x100000 bytes. Type code 34 is stored as it came, but 35 is stored as
// 0.
INSTANTIATE_TEST_SUITE_P(
    SizeCodes, FlashInfoTest,
    testing::Values(FlashSizeCase{1, 34, 0x80000, 1, 34}, FlashSizeCase{2, 0, 0x100000, 2, 0},
                    FlashSizeCase{3, 0, 0x100000, 3, 0}, FlashSizeCase{4, 0, 0x200000, 4, 0},
                    FlashSizeCase{5, 0, 0x400000, 5, 0}, FlashSizeCase{6, 35, 0x800000, 6, 0},
                    FlashSizeCase{0, 0, 0, 0, 0}, FlashSizeCase{9, 0, 0, 0, 0}),
    [](const testing::TestParamInfo<FlashSizeCase>& info) {
        return "Code" + std::to_string(info.param.sizeCode);
    });

// A true result does not mean that the fields are filled: after a foreign reply replyCode is 0. A
// reply with the right code 0x08 but fewer than 10 bytes is an error.
TEST_F(LinkTest, FlashInfoFromAnotherReplyIsEmpty) {
    AnswerEach(kAck);
    FlashInfo info;
    info.version = 9;
    ASSERT_TRUE(link_.DloadGetFlashInfo(info));
    EXPECT_EQ(info.replyCode, 0);
    EXPECT_EQ(info.version, 0);

    AnswerEach(FlaggedReply({0x08, 0x05, 0x02}));  // cut short
    EXPECT_FALSE(link_.DloadGetFlashInfo(info));
    EXPECT_EQ(
        link_.LastError(),
        "Cannot Get flash Information, Since the Received Data is Too Short: 3 bytes where 10 "
        "are needed");
}

}  // namespace
}  // namespace varnholt
