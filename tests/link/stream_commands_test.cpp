#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "link/link_fixture.h"

namespace varnholt {
namespace {

// Code 0x08 and the address 0x1000, low byte first.
const Bytes kAck1000 = {0x7E, 0x08, 0x00, 0x10, 0x00, 0x00, 0xC2, 0x10, 0x7E};
const Bytes kAck1400 = {0x7E, 0x08, 0x00, 0x14, 0x00, 0x00, 0xA3, 0x73, 0x7E};
// 0x0D marks an error reply; the four bytes after it hold the code 10, low byte first.
const Bytes kWriteVerifyFailed = {0x7E, 0x0D, 0x0A, 0x00, 0x00, 0x00, 0xAD, 0x6F, 0x7E};
// One byte more than the 1024 a request can carry, for the calls that must be refused by size.
const uint8_t kStreamBlock[1025] = {};

Bytes ConcatReplies(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// What a streaming write makes of the replies that arrive 20 ms after it was sent.
struct StreamSendCase {
    const char* name;
    Bytes replies;
    bool ok;
    const char* reason;  // the failure's reason, or the time text of a success
    // The fast pacing's time text: the window ends 2 ms after the last closing flag.
    const char* fastReason = nullptr;
};

void PrintTo(const StreamSendCase& c, std::ostream* os) {
    *os << c.name;
}

class StreamSendTest : public LinkTest, public testing::WithParamInterface<StreamSendCase> {};

TEST_P(StreamSendTest, JudgesTheRepliesThatArrived) {
    const StreamSendCase& c = GetParam();
    AnswerEach(c.replies, 20);
    EXPECT_EQ(link_.StreamWrite(kStreamBlock, 0x1000, 1024), c.ok);
    // A success leaves text in LastError too, just the time spent, so no failure prefix is
    // expected then.
    const std::string prefix = c.ok ? "" : "Write a Block of Data to Memory Failed, Since ";
    // A case without a fast text expects the same words under both pacings.
    const bool fast = ProcessPacing().mode == PacingMode::Fast && c.fastReason != nullptr;
    EXPECT_EQ(link_.LastError(), prefix + (fast ? c.fastReason : c.reason));
    EXPECT_EQ(WriteCount(), 1u);  // never repeated by itself
}

INSTANTIATE_TEST_SUITE_P(
    Replies, StreamSendTest,
    testing::Values(
        // Nothing acknowledged the block: the programmer has not written it.
        StreamSendCase{"Nothing",
                       {},
                       false,
                       "the Phone did not acknowledge the block within 3015(ms)",
                       "the Phone did not acknowledge the block within 3001(ms)"},
        StreamSendCase{"OneAck", kAck1000, true, "time is 30(ms)", "time is 20(ms)"},
        StreamSendCase{"TwoAcksEachWithItsFlags", ConcatReplies({kAck1000, kAck1400}), true,
                       "time is 30(ms)", "time is 20(ms)"},
        StreamSendCase{"LostOpeningFlag", Bytes(kAck1000.begin() + 1, kAck1000.end()), true,
                       "time is 30(ms)", "time is 20(ms)"},
        StreamSendCase{"BytesAfterAnUnclosedFlagIgnored",
                       ConcatReplies({kAck1000, {0x7E, 0x0D, 0x0A, 0x00}}), true, "time is 30(ms)"},
        StreamSendCase{"ErrorReply", kWriteVerifyFailed, false, "Write-verify failed"},
        StreamSendCase{"ErrorAfterAnAck", ConcatReplies({kAck1000, kWriteVerifyFailed}), false,
                       "Write-verify failed"},
        StreamSendCase{"CutErrorCode", FlaggedReply({0x0D, 0x0A}), false, "Illegal reason"},
        StreamSendCase{"DamagedReply",
                       {0x7E, 0x08, 0x00, 0x10, 0x00, 0x01, 0xC2, 0x10, 0x7E},
                       false,
                       "the Received Data is Wrong with CRC Checksum"},
        StreamSendCase{"EmptyReply", ConcatReplies({kAck1000, {0x7E, 0x7E}}), false,
                       "the Received Data is Wrong without Payload"}),
    [](const testing::TestParamInfo<StreamSendCase>& info) { return info.param.name; });

TEST_F(LinkTest, StreamWriteKeepsLateRepliesOfEarlierBlocks) {
    // Queued before the write, so it stands for the result of an earlier block. Because only the
    // output is purged it is still there to be read, and this write reports the failure.
    peer_->Queue(kWriteVerifyFailed);
    EXPECT_FALSE(link_.StreamWrite(kStreamBlock, 0x1400, 16));
    EXPECT_EQ(link_.LastError(),
              "Write a Block of Data to Memory Failed, Since Write-verify failed");
    EXPECT_EQ(peer_->Writes()[0].purge, SerialDevice::Purge::OutputOnly);
}

// More replies than the reply buffer holds are read in pieces; one cut by a piece's end is joined.
TEST_F(LinkTest, StreamWriteReadsABacklogInPieces) {
    Bytes backlog;
    // 120 acks of 9 bytes are 1080 bytes, more than one read of 1024 can take. Such a read ends
    // after 113 whole acks and 7 bytes of the next, which the following read has to complete.
    for (int i = 0; i < 120; ++i) {
        backlog.insert(backlog.end(), kAck1000.begin(), kAck1000.end());
    }
    peer_->Queue(backlog);
    EXPECT_TRUE(link_.StreamWrite(kStreamBlock, 0x1000, 16));
    EXPECT_EQ(peer_->Pending(), 0u);

    // The error is now the last reply, so it is found only if reading goes on after the first
    // piece.
    backlog.insert(backlog.end(), kWriteVerifyFailed.begin(), kWriteVerifyFailed.end());
    peer_->Queue(backlog);
    EXPECT_FALSE(link_.StreamWrite(kStreamBlock, 0x1000, 16));
    EXPECT_EQ(link_.LastError(),
              "Write a Block of Data to Memory Failed, Since Write-verify failed");
}

// Bytes between two replies, cut by the end of a 1024-byte read: they belong to no reply.
TEST_F(LinkTest, StreamRepliesAreSplitOnFlagsWhereverTheReadsEnd) {
    // With the 9 bytes of the ack before it, the junk ends at byte 1029, so a 1024-byte read
    // leaves 5 junk bytes for the next one. Those must not be judged as a reply, nor hide the
    // reply that follows.
    const Bytes junk(1020, 0x55);
    peer_->Queue(ConcatReplies({kAck1000, junk, kAck1400}));
    EXPECT_TRUE(link_.StreamWrite(kStreamBlock, 0x1000, 16));

    peer_->Queue(ConcatReplies({kAck1000, junk, kWriteVerifyFailed}));
    EXPECT_FALSE(link_.StreamWrite(kStreamBlock, 0x1000, 16));
    EXPECT_EQ(link_.LastError(),
              "Write a Block of Data to Memory Failed, Since Write-verify failed");
}

TEST_F(LinkTest, AStreamReplyWhoseTailComesWithTheNextWriteIsOneReply) {
    // The first write sees 0x7E and three more bytes, an open reply that is not judged yet, so it
    // succeeds. The second write gets the other five bytes and must join them to the kept ones:
    // the ack then passes and the error fails. The error comes last in the list because LastError
    // is checked after the loop.
    for (const Bytes& reply : {kAck1000, kWriteVerifyFailed}) {
        peer_->Queue(Bytes(reply.begin(), reply.begin() + 4));
        EXPECT_TRUE(link_.StreamWrite(kStreamBlock, 0x1000, 16));
        peer_->Queue(Bytes(reply.begin() + 4, reply.end()));
        EXPECT_EQ(link_.StreamWrite(kStreamBlock, 0x1400, 16), reply == kAck1000);
    }
    EXPECT_EQ(link_.LastError(),
              "Write a Block of Data to Memory Failed, Since Write-verify failed");
}

TEST_F(LinkTest, StreamWriteThatCannotBeSentOrIsTooLarge) {
    peer_->ShortenWrites(1, 10);
    EXPECT_FALSE(link_.StreamWrite(kStreamBlock, 0x1000, 1024));
    EXPECT_EQ(link_.LastError(),
              "Write a Block of Data to Memory Failed, Since Port Cannot Send desired data to the "
              "Phone");

    // Refused before anything is sent, so the write count below stays at the one short write.
    EXPECT_FALSE(link_.StreamWrite(kStreamBlock, 0x1000, 1025));
    EXPECT_EQ(link_.LastError(),
              "Write a Block of Data to Memory Failed, Since the data of 1025 bytes is larger than "
              "the 1024 bytes a request can carry");
    EXPECT_EQ(WriteCount(), 1u);
}

struct StreamErrorCase {
    uint32_t code;
    const char* text;
};

void PrintTo(const StreamErrorCase& c, std::ostream* os) {
    *os << c.code;
}

class StreamErrorReplyTest : public LinkTest,
                             public testing::WithParamInterface<StreamErrorCase> {};

TEST_P(StreamErrorReplyTest, NamesTheErrorCode) {
    const uint32_t code = GetParam().code;
    // The code travels in four bytes, low byte first. StreamNop makes a single try and adds no
    // prefix, so LastError is the bare text.
    AnswerEach(FlaggedReply({0x0D, static_cast<uint8_t>(code), static_cast<uint8_t>(code >> 8),
                             static_cast<uint8_t>(code >> 16), static_cast<uint8_t>(code >> 24)}));
    EXPECT_FALSE(link_.StreamNop());
    EXPECT_EQ(link_.LastError(), GetParam().text);
}

// Codes 1, 6 and 11 have no text of their own and share the general one. 0x0100000A has the low
// byte 10 but must not be named as code 10, so all 32 bits have to be compared.
INSTANTIATE_TEST_SUITE_P(
    Codes, StreamErrorReplyTest,
    testing::Values(
        StreamErrorCase{1, "Illegal reason"}, StreamErrorCase{2, "Invalid destination address"},
        StreamErrorCase{3, "Invalid length"}, StreamErrorCase{4, "Unexpected end of packet"},
        StreamErrorCase{5, "Invalid Command"}, StreamErrorCase{6, "Illegal reason"},
        StreamErrorCase{7, "Operation failed"}, StreamErrorCase{8, "Wrong Flash Intelligent ID"},
        StreamErrorCase{9, "Bad programming voltage"}, StreamErrorCase{10, "Write-verify failed"},
        StreamErrorCase{11, "Illegal reason"}, StreamErrorCase{12, "Incorrect security code"},
        StreamErrorCase{13, "Cannot power down phone"},
        StreamErrorCase{14, "NAND flash programming not supported"},
        StreamErrorCase{15, "Command out of sequence"},
        StreamErrorCase{16, "Close did not succeed"},
        StreamErrorCase{17, "Incompatible feature bits"}, StreamErrorCase{18, "Out of space"},
        StreamErrorCase{0x0100000A, "Illegal reason"}),
    [](const testing::TestParamInfo<StreamErrorCase>& info) {
        return "Code" + std::to_string(info.param.code);
    });

// The framed streaming requests against a silent programmer.
struct SilentStreamCase {
    const char* name;
    std::function<bool(PhoneLink&)> command;
    const char* text;  // nullptr: the engine's reason stays unwrapped
    size_t tries;
    uint64_t timeoutMs;
};

void PrintTo(const SilentStreamCase& c, std::ostream* os) {
    *os << c.name;
}

class SilentStreamTest : public LinkTest, public testing::WithParamInterface<SilentStreamCase> {};

TEST_P(SilentStreamTest, FailsAfterItsTriesAndTimeOut) {
    const SilentStreamCase& c = GetParam();
    bool ok = true;
    const uint64_t took = Timed([&] { ok = c.command(link_); });
    EXPECT_FALSE(ok);
    const std::string reason = "Port Cannot Receive Desired Data from the Phone";
    EXPECT_EQ(link_.LastError(), c.text ? c.text + reason : reason);
    EXPECT_EQ(WriteCount(), c.tries);
    EXPECT_GE(took, c.tries * c.timeoutMs);
    // Allows each try 20 ms beyond its time-out: Hello, with 3 tries of 5000 ms, may take 15000 to
    // 15060 ms.
    EXPECT_LE(took, c.tries * (c.timeoutMs + 20));
}

const uint8_t kTable[] = {0x01, 0x02, 0x03};

INSTANTIATE_TEST_SUITE_P(
    Commands, SilentStreamTest,
    testing::Values(SilentStreamCase{"Hello", &PhoneLink::StreamHello, nullptr, 3, 5000},
                    SilentStreamCase{"Nop", &PhoneLink::StreamNop, nullptr, 1, 5000},
                    SilentStreamCase{"SecurityMode", &PhoneLink::StreamSecurityMode,
                                     "Cannot go into security, Since ", 3, 2000},
                    SilentStreamCase{"PartitionTable",
                                     [](PhoneLink& l) { return l.StreamPartitionTable(kTable, 3); },
                                     "Cannot download partition, Since ", 1, 100000},
                    SilentStreamCase{
                        "OpenMultiImage",
                        [](PhoneLink& l) { return l.StreamOpenMultiImage(9, nullptr, 0); },
                        "Cannot open multi-image, Since ", 2, 25000},
                    SilentStreamCase{"Close", &PhoneLink::StreamClose, nullptr, 3, 20000},
                    SilentStreamCase{"Reset", &PhoneLink::StreamReset, nullptr, 3, 20000}),
    [](const testing::TestParamInfo<SilentStreamCase>& info) { return info.param.name; });

TEST_F(LinkTest, StreamRequestsAcceptAnyReplyButAnError) {
    // The same reply satisfies three different requests, since just an error reply counts as a
    // refusal here.
    AnswerEach(FlaggedReply({0x02, 'h', 'i'}));
    EXPECT_TRUE(link_.StreamHello());
    EXPECT_TRUE(link_.StreamSecurityMode());
    EXPECT_TRUE(link_.StreamOpenMultiImage(5, kTable, 3));

    AnswerInTurn({FlaggedReply({0x0D, 0x07, 0x00, 0x00, 0x00}), FlaggedReply({0x18})});
    EXPECT_TRUE(link_.StreamSecurityMode());  // the error reply is tried again
    // Three writes from the calls above, then two for the request that was refused once.
    EXPECT_EQ(WriteCount(), 5u);
}

// Asking which protocol a silent modem speaks: a firmware that reads the greeting as a DIAG
// request answers it too, and must not be taken for the flash programmer.
TEST_F(LinkTest, TheCheckedGreetingTakesOnlyTheHelloReply) {
    AnswerEach(FlaggedReply({0x02, 'h', 'i'}));
    EXPECT_TRUE(link_.StreamHelloAnswered(1, PhoneLink::kBriefAskMs));

    // A well-formed reply that StreamHello would accept. The checked greeting looks at the code as
    // well, and 0x01 is not the 0x02 of a hello reply.
    AnswerEach(FlaggedReply({0x01, 0xC3, 0xB2, 0xA1, 0x80}));
    EXPECT_FALSE(link_.StreamHelloAnswered(1, PhoneLink::kBriefAskMs));
    EXPECT_EQ(link_.LastError(), "the Phone Answered with Code 0x01 instead of the hello reply");
    EXPECT_EQ(WriteCount(), 2u);
}

// The size check comes before sending and its message gets the same prefix as other failures of
// the request.
TEST_F(LinkTest, SideDataLargerThanItsBufferIsRefusedUnsent) {
    EXPECT_FALSE(link_.StreamPartitionTable(kStreamBlock, 1025));
    EXPECT_EQ(link_.LastError(),
              "Cannot download partition, Since the data of 1025 bytes is larger than the 1024 "
              "bytes a request can carry");
    EXPECT_FALSE(link_.StreamOpenMultiImage(4, kStreamBlock, 1025));
    EXPECT_EQ(link_.LastError(),
              "Cannot open multi-image, Since the data of 1025 bytes is larger than the 1024 bytes "
              "a request can carry");
    EXPECT_EQ(WriteCount(), 0u);

    // Types without a header send none, whatever is passed.
    link_.StreamOpenMultiImage(2, kStreamBlock, 1025);
    EXPECT_EQ(FirstWrite(), (Bytes{0x7E, 0x1B, 0x02, 0x6C, 0x5D, 0x7E}));
}

}  // namespace
}  // namespace varnholt
