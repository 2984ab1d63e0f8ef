/*
 * Drives PhoneLink's request engine against scripted replies and checks the result, the error
 * text, the number of writes and the virtual time spent. A request goes out with a purge, its
 * reply is collected until it is complete or the time-out passes, and a failed try is sent again
 * while tries remain. Each test has its own link, peer and clock, but WriteCount keeps adding up
 * over the calls within one test.
 */
#include "link/phone_link.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "link/link_fixture.h"

namespace varnholt {
namespace {

// The code 0x02 and its FCS 0xD36A, low byte first, between two flags.
const Bytes kPhoneDloadAck = {0x7E, 0x02, 0x6A, 0xD3, 0x7E};
// Carries the ESN 0x12345678, low byte first, and has no opening flag.
const Bytes kPhoneEsnReply = {0x01, 0x78, 0x56, 0x34, 0x12, 0xC5, 0xCC, 0x7E};

// Failed exchanges of DloadReset (3 tries of 2000 ms), each reason as the engine words it.
struct FailureCase {
    const char* name;
    std::function<void(ScriptedPeer&)> script;  // besides answering every request with `reply`
    Bytes reply;
    const char* reason;
    // Bounds for all tries together. They are both 0 when the write itself fails, since then no
    // reply is waited for.
    uint64_t minMs;
    uint64_t maxMs;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class EngineFailureTest : public LinkTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(EngineFailureTest, FailsEveryAttemptWithItsReason) {
    const FailureCase& c = GetParam();
    // With an empty reply no responder is set, so the port stays silent.
    if (!c.reply.empty()) {
        AnswerEach(c.reply);
    }
    if (c.script) {
        c.script(*peer_);
    }
    bool ok = true;
    uint64_t took = Timed([&] { ok = link_.DloadReset(); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(link_.LastError(), std::string("Cannot Reset the Phone, Since ") + c.reason);
    EXPECT_EQ(WriteCount(), 3u);
    EXPECT_GE(took, c.minMs);
    EXPECT_LE(took, c.maxMs);
}

// EscapedFlagIsNoEndFlag ends in 0x7D 0x5E, which would be restored to 0x7E, so the end flag has
// to be looked for in the bytes as received. NoRoomForFcs leaves 0x02 0x6A between its flags: the
// FCS needs both, and no payload remains.
INSTANTIATE_TEST_SUITE_P(
    Reasons, EngineFailureTest,
    testing::Values(
        // A silent modem costs about tries × time-out.
        FailureCase{
            "Silence", nullptr, {}, "Port Cannot Receive Desired Data from the Phone", 6000, 6060},
        FailureCase{"ShortWrite",
                    [](ScriptedPeer& peer) { peer.ShortenWrites(3, 2); },
                    {},
                    "Port Cannot Send desired data to the Phone",
                    0,
                    0},
        FailureCase{"TooLarge", nullptr, Bytes(1025, 0x02),
                    "The Received Data from the Phone is Too Large", 0, 200},
        FailureCase{"NoEndFlag",
                    nullptr,
                    {0x7E, 0x02, 0x6A, 0xD3},
                    "the Received Data is Wrong without End Flag(0x7e)",
                    0,
                    200},
        FailureCase{"EscapedFlagIsNoEndFlag",
                    nullptr,
                    {0x7E, 0x02, 0x6A, 0xD3, 0x7D, 0x5E},
                    "the Received Data is Wrong without End Flag(0x7e)",
                    0,
                    200},
        FailureCase{"WrongCrc",
                    nullptr,
                    {0x7E, 0x02, 0x6A, 0xD4, 0x7E},
                    "the Received Data is Wrong with Wrong CRC Checksum",
                    0,
                    200},
        FailureCase{"OnlyFlags",
                    nullptr,
                    {0x7E, 0x7E},
                    "the Received Data is Wrong without Payload",
                    0,
                    200},
        FailureCase{
            "OneFlag", nullptr, {0x7E}, "the Received Data is Wrong without Payload", 0, 200},
        FailureCase{"NoRoomForFcs",
                    nullptr,
                    {0x7E, 0x02, 0x6A, 0x7E},
                    "the Received Data is Wrong without Payload",
                    0,
                    200}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST_F(LinkTest, SilentModemCostsOneTimeOutPerTry) {
    // GetEsn makes one try of 300 ms and on failure sets its output to 0xFFFFFFFF, not leaving the
    // caller's 0.
    uint32_t esn = 0;
    uint64_t took = Timed([&] { EXPECT_FALSE(link_.GetEsn(esn)); });
    EXPECT_EQ(esn, 0xFFFFFFFFu);
    EXPECT_EQ(link_.LastError(),
              "Cannot Get the ESN Number of the Phone, Since Port Cannot Receive Desired Data from "
              "the Phone");
    EXPECT_EQ(WriteCount(), 1u);
    EXPECT_GE(took, 300u);
    EXPECT_LE(took, 320u);

    // NV requests poll every 30 ms: three tries of 2000 ms.
    NvData data{};
    uint16_t status = 0;
    took = Timed([&] { EXPECT_FALSE(link_.NvRead(10, data, status)); });
    // One write from GetEsn plus the three tries of NvRead.
    EXPECT_EQ(WriteCount(), 4u);
    EXPECT_GE(took, 6000u);
    // Each try may overrun by one poll: 3 × (2000 + 30) ms.
    EXPECT_LE(took, 6090u);
}

TEST_F(LinkTest, ReplyWithoutOpeningFlagIsAccepted) {
    AnswerEach({0x02, 0x6A, 0xD3, 0x7E});
    EXPECT_TRUE(link_.DloadReset());
    EXPECT_EQ(WriteCount(), 1u);
}

// Only the piece at 28 ms brings the closing flag, so the engine has to go on collecting; judging
// the first piece alone would fail the try and cause a second write.
TEST_F(LinkTest, ReplyArrivingInPiecesIsTakenWhole) {
    peer_->SetResponder([](const Bytes&) {
        return std::vector<ScriptedPeer::Reply>{
            {5, {0x7E, 0x02}}, {15, {0x6A}}, {28, {0xD3, 0x7E}}};
    });
    EXPECT_TRUE(link_.DloadReset());
    EXPECT_EQ(WriteCount(), 1u);
}

TEST_F(LinkTest, FailedAttemptIsSentAgainWholeAfterAPurge) {
    // The first reply has 0xD4 where its FCS needs 0xD3, so it fails. The second try must find the
    // request frame unchanged, and its purge clears whatever is left of the bad reply.
    AnswerInTurn({{0x7E, 0x02, 0x6A, 0xD4, 0x7E}, kPhoneDloadAck});
    EXPECT_TRUE(link_.DloadReset());
    auto writes = peer_->Writes();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].bytes, writes[1].bytes);
    EXPECT_EQ(writes[1].purge, SerialDevice::Purge::InputAndOutput);
}

TEST_F(LinkTest, StaleInputIsDiscardedBeforeTheRequest) {
    // This is a correct answer to GetEsn, so a success below would mean that bytes older than the
    // request were taken for its reply.
    peer_->Queue(kPhoneEsnReply);
    uint32_t esn = 0;
    EXPECT_FALSE(link_.GetEsn(esn));
    EXPECT_EQ(peer_->Pending(), 0u);
}

TEST_F(LinkTest, ReceivedStuffingIsRestored) {
    // The two escape pairs become 0x7E and 0x7D, which gives the ESN bytes 7E 7D 34 12, low byte
    // first.
    AnswerEach({0x01, 0x7D, 0x5E, 0x7D, 0x5D, 0x34, 0x12, 0xC2, 0xAD, 0x7E});
    uint32_t esn = 0;
    ASSERT_TRUE(link_.GetEsn(esn));
    EXPECT_EQ(esn, 0x12347D7Eu);
}

struct DiagErrorCase {
    uint8_t firstByte;
    const char* reason;
};

void PrintTo(const DiagErrorCase& c, std::ostream* os) {
    *os << int(c.firstByte);
}

class DiagErrorReplyTest : public LinkTest, public testing::WithParamInterface<DiagErrorCase> {};

// The reply starts with an error code where GetEsn expects its own code 0x01. A first byte the
// engine has no text for, such as 0x02, ends in the general reason.
TEST_P(DiagErrorReplyTest, NamesTheModemsRefusal) {
    AnswerEach(DiagReply({GetParam().firstByte, 0x01}));
    uint32_t esn = 0;
    EXPECT_FALSE(link_.GetEsn(esn));
    EXPECT_EQ(link_.LastError(),
              std::string("Cannot Get the ESN Number of the Phone, Since ") + GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(
    FirstBytes, DiagErrorReplyTest,
    testing::Values(
        DiagErrorCase{0x13, "Bad command"},
        DiagErrorCase{0x14, "The Request packet has invalid or inconsistent parameters"},
        DiagErrorCase{0x15, "The Request packet has an invalid length"},
        DiagErrorCase{0x18, "the DMSS isn't in a particular mode"},
        DiagErrorCase{0x42,
                      "the correct SPC has not yet been entered to unlock service programming"},
        DiagErrorCase{0x47,
                      "the correct Security Password has not yet been entered to unlock the phone"},
        DiagErrorCase{0x7E, "unknow reason"}, DiagErrorCase{0x02, "unknow reason"}),
    [](const testing::TestParamInfo<DiagErrorCase>& info) {
        return "Byte" + std::to_string(info.param.firstByte);
    });

TEST_F(LinkTest, BadCommandReplyIsRetriedWhileTriesRemain) {
    AnswerInTurn({DiagReply({0x13}), DiagReply({0x13}), DiagReply({0x27, 0x01, 0x00})});
    NvData data{};
    uint16_t status = 0;
    EXPECT_FALSE(link_.NvWrite(1, data, status));  // the third reply is too short for an NV reply
    EXPECT_EQ(WriteCount(), 3u);
}

TEST_F(LinkTest, DiagReplyTooShortForItsFieldsFails) {
    // The frame is whole and its FCS matches, so the length check has to catch it: the code alone
    // is 1 byte, the code and a four-byte ESN are 5.
    AnswerEach({0x01, 0xF1, 0xE1, 0x7E});  // an ESN reply without the ESN
    uint32_t esn = 0;
    EXPECT_FALSE(link_.GetEsn(esn));
    EXPECT_EQ(esn, 0xFFFFFFFFu);
    EXPECT_EQ(link_.LastError(),
              "Cannot Get the ESN Number of the Phone, Since the Received Data is Too Short: 1 "
              "bytes where 5 are needed");

    AnswerEach({0x01, 0x7E});  // nothing but the code
    EXPECT_FALSE(link_.GetEsn(esn));
    EXPECT_EQ(link_.LastError(),
              "Cannot Get the ESN Number of the Phone, Since the Received Data is Wrong without "
              "Payload");
}

TEST_F(LinkTest, ResetBuffersKeepsLastErrorAndEmptiesTheFrame) {
    link_.SetLastError("Line1 :\tOpen armprg.bin fail!");
    link_.ResetBuffers();
    EXPECT_EQ(link_.LastError(), "Line1 :\tOpen armprg.bin fail!");
    EXPECT_EQ(link_.FrameLength(), 0);
    EXPECT_EQ(link_.ReplyLength(), 0);
}

// Time-outs are measured in unsigned tick differences, so a wrap of the tick count changes nothing.
TEST(PhoneLinkClockTest, TimeOutSpansTheTickCountWrap) {
    // The clock starts 128 ms before the 32-bit count wraps, so the 300 ms time-out runs across
    // the wrap. The start value must be chosen here, which is why the fixture's link is not used.
    VirtualClock clock(0xFFFFFF80ull);
    auto peer = std::make_shared<ScriptedPeer>(clock);
    PhoneLink link(peer->MakeDevice(), clock);
    link.Port().Open(3, 115200, 8, 1);
    uint32_t esn = 0;
    const uint64_t start = clock.Now();
    EXPECT_FALSE(link.GetEsn(esn));
    EXPECT_GE(clock.Now() - start, 300u);
    EXPECT_LE(clock.Now() - start, 320u);
}

}  // namespace
}  // namespace varnholt
