/*
 * Drives the DIAG, NV and AT commands of PhoneLink against a scripted peer in place of a modem. A
 * test first sets the peer's answers with AnswerEach, AnswerInTurn or a responder, then calls
 * link_ and checks the result, the out parameters, LastError and the number of requests sent. A
 * new answer replaces the former one, but WriteCount keeps adding up within a test, so later
 * counts include the earlier requests. Reasons are compared as whole strings, so their wording,
 * capitals and even trailing spaces are fixed here.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "link/link_fixture.h"
#include "link/nv_status.h"

namespace varnholt {
namespace {

Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Builds the 133 payload bytes of an NV reply: the code, the item low byte first, 128 data bytes,
// and the status low byte first. Item 550 is 0x0226 and goes out as 0x26, 0x02.
Bytes NvReply(uint8_t code, uint16_t item, uint8_t fill, uint16_t status) {
    Bytes payload = {code, static_cast<uint8_t>(item), static_cast<uint8_t>(item >> 8)};
    payload.insert(payload.end(), 128, fill);
    payload.push_back(static_cast<uint8_t>(status));
    payload.push_back(static_cast<uint8_t>(status >> 8));
    return DiagReply(payload);
}

TEST_F(LinkTest, GetEsnReadsTheSerialNumber) {
    // A raw frame, written out so that the test does not lean on DiagReply: the code 0x01, the
    // number low byte first, two FCS bytes and the closing flag 0x7E.
    AnswerEach({0x01, 0x78, 0x56, 0x34, 0x12, 0xC5, 0xCC, 0x7E});
    uint32_t esn = 0;
    ASSERT_TRUE(link_.GetEsn(esn));
    EXPECT_EQ(esn, 0x12345678u);
}

TEST_F(LinkTest, GetSwVersionTakesUpToSixtyCharacters) {
    Bytes full = {0x38};
    const std::string sixty(60, 'V');
    full.insert(full.end(), sixty.begin(), sixty.end());
    full.push_back(0);
    full.insert(full.end(), 21, 'x');  // the two fields after the text, unused
    AnswerEach(DiagReply(full));
    SwVersionText version;
    // A fill other than zero shows that the call itself ends the text: zeros already in the buffer
    // could not stand in for its terminator.
    version.fill('?');
    ASSERT_TRUE(link_.GetSwVersion(version));
    EXPECT_EQ(std::string(version.data()), sixty);

    // The text ends at its first zero byte, so the 'z' is dropped, and nothing of the sixty
    // characters read before shows behind "M1".
    AnswerEach(DiagReply({0x38, 'M', '1', 0x00, 'z'}));
    ASSERT_TRUE(link_.GetSwVersion(version));
    EXPECT_EQ(std::string(version.data()), "M1");

    // An empty answer is a silent modem. The failed call must clear the buffer, or a caller would
    // still see "M1" from the call before.
    AnswerEach({});
    EXPECT_FALSE(link_.GetSwVersion(version));
    EXPECT_EQ(version, SwVersionText{});
    EXPECT_EQ(link_.LastError(),
              "Cannot get software version from the mobile, Since Port Cannot Receive Desired "
              "Data from the Phone");
}

TEST_F(LinkTest, GetExtBuildIdTakesTheTextAfterTheHead) {
    // The head is 12 bytes, the code and 11 more, so the text starts at offset 12. The counting
    // values make a wrong offset show up in the text.
    Bytes payload = {0x7C, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const std::string id = "M6246B-SCAUDWDS-4.5020";
    payload.insert(payload.end(), id.begin(), id.end());
    payload.push_back(0);
    AnswerEach(DiagReply(payload));
    BuildIdText buildId;
    ASSERT_TRUE(link_.GetExtBuildId(buildId));
    EXPECT_EQ(std::string(buildId.data()), id);

    // Without its terminator the text ends with the payload; the FCS is no part of it.
    payload.pop_back();
    AnswerEach(DiagReply(payload));
    ASSERT_TRUE(link_.GetExtBuildId(buildId));
    EXPECT_EQ(std::string(buildId.data()), id);

    AnswerEach({});
    EXPECT_FALSE(link_.GetExtBuildId(buildId));
    EXPECT_EQ(buildId, BuildIdText{});
    EXPECT_EQ(link_.LastError(),
              "Cannot get software version from the mobile, Since Port Cannot Receive Desired "
              "Data from the Phone");
}

TEST_F(LinkTest, NvReadCopiesTheItem) {
    AnswerEach(NvReply(0x26, 550, 0xA5, NV_DONE_S));
    NvData data{};
    // A value that the reply does not carry, so that finding NV_DONE_S afterwards proves the call
    // stored the status.
    uint16_t status = 0xEEEE;
    ASSERT_TRUE(link_.NvRead(550, data, status));
    EXPECT_EQ(status, NV_DONE_S);
    NvData expected;
    expected.fill(0xA5);
    EXPECT_EQ(data, expected);
}

// A status the modem refuses with, and the words LastError must end with. An empty text means that
// the message stops after "since ".
struct NvStatusCase {
    uint16_t status;
    const char* text;
};

// GoogleTest finds this by argument-dependent lookup and prints the status in a failure message
// instead of the raw bytes of the struct.
void PrintTo(const NvStatusCase& c, std::ostream* os) {
    *os << c.status;
}

class NvRefusalTest : public LinkTest, public testing::WithParamInterface<NvStatusCase> {};

TEST_P(NvRefusalTest, ReadAndWriteNameTheStatus) {
    const NvStatusCase& c = GetParam();
    AnswerEach(NvReply(0x26, 71, 0xA5, c.status));
    NvData data;
    // Neither this 0x33 nor the 0xA5 in the reply may be left afterwards: a refused read hands
    // back zeros.
    data.fill(0x33);
    uint16_t status = 0;
    EXPECT_FALSE(link_.NvRead(71, data, status));
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(data, NvData{});
    // A refusal reads "NV Item" here, while a read that got no valid reply says "NVItem". The
    // write has its own pair, "Cannot Write" for a refusal and "Cannot write" for a failed
    // exchange.
    EXPECT_EQ(link_.LastError(), std::string("cannot read #71 NV Item, since ") + c.text);
    EXPECT_EQ(WriteCount(), 1u);  // a refusal is an answer: not repeated

    AnswerEach(NvReply(0x27, 71, 0x00, c.status));
    EXPECT_FALSE(link_.NvWrite(71, data, status));
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(link_.LastError(), std::string("Cannot Write #71 NVItem, Since ") + c.text);
}

// Status 11 stands for a code without a text: the call still fails and passes the number on, only
// the reason stays empty.
INSTANTIATE_TEST_SUITE_P(
    Statuses, NvRefusalTest,
    testing::Values(NvStatusCase{NV_BUSY_S, "Request is queued"},
                    NvStatusCase{NV_BADCMD_S, "Unrecognizable command field"},
                    NvStatusCase{NV_FULL_S, "The NVM is full"},
                    NvStatusCase{NV_FAIL_S, "Command failed, reason other than NVM was full"},
                    NvStatusCase{NV_NOTACTIVE_S, "Variable was not active"},
                    NvStatusCase{NV_BADPARM_S, "Bad parameter in command block"},
                    NvStatusCase{NV_READONLY_S, "Parameter is write-protected and thus read only"},
                    NvStatusCase{NV_BADTG_S, "Item not valid for Target"},
                    NvStatusCase{NV_NOMEM_S, "free memory exhausted"},
                    NvStatusCase{NV_NOTALLOC_S, "address is not a valid allocation "},
                    NvStatusCase{11, ""}),
    [](const testing::TestParamInfo<NvStatusCase>& info) {
        // GoogleTest needs unique names made of letters, digits and underscores, so a status may
        // be listed only once.
        return "Status" + std::to_string(info.param.status);
    });

// The modem pauses 20 ms inside an NV reply: the 30 ms poll of NV requests waits it out where
// the 10 ms poll of other requests would take half a reply.
TEST_F(LinkTest, AnNvReplyWithAPauseInsideIsTakenWhole) {
    // The first 60 bytes come at 5 ms, the rest at 25 ms. Polls at 10 and 20 ms would both find 60
    // bytes and take the reply as complete; a poll at 30 ms finds all of it.
    const Bytes reply = NvReply(0x26, 550, 0xA5, NV_DONE_S);
    peer_->SetResponder([reply](const Bytes&) {
        return std::vector<ScriptedPeer::Reply>{{5, Bytes(reply.begin(), reply.begin() + 60)},
                                                {25, Bytes(reply.begin() + 60, reply.end())}};
    });
    NvData data{};
    uint16_t status = 0;
    EXPECT_TRUE(link_.NvRead(550, data, status));
    // A single request shows that the first reply was taken whole and no repeat made up for a cut
    // one.
    EXPECT_EQ(WriteCount(), 1u);
}

// A late reply to the request for item 22 comes while item 23 is asked for.
TEST_F(LinkTest, AnNvReplyForAnotherItemIsAFailedAttemptInBothDirections) {
    NvData data;
    uint16_t status = 0;
    // The first request gets the reply for item 22, the repeat the one for item 23. Without the
    // check of the item number, the 0x22 bytes would be returned as item 23.
    AnswerInTurn({NvReply(0x26, 22, 0x22, NV_DONE_S), NvReply(0x26, 23, 0x23, NV_DONE_S)});
    ASSERT_TRUE(link_.NvRead(23, data, status));
    NvData expected;
    expected.fill(0x23);
    EXPECT_EQ(data, expected);
    EXPECT_EQ(WriteCount(), 2u);

    // The wrong item costs one repeat, but the refusal that follows is final: 2 requests from the
    // read and 2 from the write make 4.
    AnswerInTurn({NvReply(0x27, 22, 0, NV_DONE_S), NvReply(0x27, 23, 0, NV_READONLY_S)});
    EXPECT_FALSE(link_.NvWrite(23, data, status));
    EXPECT_EQ(status, NV_READONLY_S);
    EXPECT_EQ(WriteCount(), 4u);

    // Now each attempt gets the wrong item. The reply says NV_DONE_S, so NV_RWOPFAILED_S can only
    // come from the link itself, and the data of the other item must not reach the caller.
    AnswerEach(NvReply(0x26, 22, 0x22, NV_DONE_S));
    EXPECT_FALSE(link_.NvRead(23, data, status));
    EXPECT_EQ(status, NV_RWOPFAILED_S);
    EXPECT_EQ(data, NvData{});
    EXPECT_EQ(link_.LastError(),
              "cannot read #23 NVItem, since the Received Data is the Reply for #22 NVItem");

    AnswerEach(NvReply(0x27, 22, 0, NV_DONE_S));
    EXPECT_FALSE(link_.NvWrite(23, data, status));
    EXPECT_EQ(status, NV_RWOPFAILED_S);
    EXPECT_EQ(link_.LastError(),
              "Cannot write #23 NVItem, Since the Received Data is the Reply for #22 NVItem");
}

TEST_F(LinkTest, NvRequestWithoutValidReplyFailsAfterThreeTries) {
    // The answer 0x14 is an error reply, not an NV reply, and unlike a refusal by status it is
    // worth a repeat. The read uses up 3 requests, and the silent write after it brings the count
    // to 6.
    AnswerEach(DiagReply({0x14}));
    NvData data;
    data.fill(0x33);
    uint16_t status = 0;
    EXPECT_FALSE(link_.NvRead(7, data, status));
    EXPECT_EQ(status, NV_RWOPFAILED_S);
    EXPECT_EQ(data, NvData{});
    EXPECT_EQ(WriteCount(), 3u);
    EXPECT_EQ(link_.LastError(),
              "cannot read #7 NVItem, since The Request packet has invalid or inconsistent "
              "parameters");

    AnswerEach({});
    EXPECT_FALSE(link_.NvWrite(7, data, status));
    EXPECT_EQ(status, NV_RWOPFAILED_S);
    EXPECT_EQ(WriteCount(), 6u);
    EXPECT_EQ(link_.LastError(),
              "Cannot write #7 NVItem, Since Port Cannot Receive Desired Data from the Phone");
}

TEST_F(LinkTest, NvWriteAcceptedByTheModem) {
    AnswerEach(NvReply(0x27, 22, 0x00, NV_DONE_S));
    NvData data{};
    uint16_t status = 0xEEEE;
    EXPECT_TRUE(link_.NvWrite(22, data, status));
    EXPECT_EQ(status, NV_DONE_S);
}

// The one-try DIAG commands against a silent modem: their texts and what the silence costs.
struct SilentCase {
    const char* name;
    // Holds a pointer to a member function; std::function calls it on the PhoneLink passed in.
    std::function<bool(PhoneLink&)> command;
    const char* text;  // nullptr: the engine's reason stays unwrapped
    // The least time the command must wait. The test allows 20 ms more, so 2000 passes with 2000
    // to 2020.
    uint64_t timeoutMs;
};

void PrintTo(const SilentCase& c, std::ostream* os) {
    *os << c.name;
}

class SilentDiagTest : public LinkTest, public testing::WithParamInterface<SilentCase> {};

// Unlike the NV requests, these commands are sent once: a repeat would show in both the count and
// the time.
TEST_P(SilentDiagTest, FailsAfterItsTimeOut) {
    const SilentCase& c = GetParam();
    bool ok = true;
    const uint64_t took = Timed([&] { ok = c.command(link_); });
    EXPECT_FALSE(ok);
    const std::string reason = "Port Cannot Receive Desired Data from the Phone";
    EXPECT_EQ(link_.LastError(), c.text ? c.text + reason : reason);
    EXPECT_EQ(WriteCount(), 1u);
    EXPECT_GE(took, c.timeoutMs);
    EXPECT_LE(took, c.timeoutMs + 20);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, SilentDiagTest,
    testing::Values(
        SilentCase{"SetOffline", &PhoneLink::SetOffline, "Cannot Put the Phone Offline, Since ",
                   10000},
        SilentCase{"ResetPhone", &PhoneLink::ResetPhone, "Cannot Reset the Phone, Since ", 10000},
        SilentCase{"SetOnline", &PhoneLink::SetOnline, "Cannot Put the Phone Online, Since ", 2000},
        SilentCase{"SwitchToDownloader", &PhoneLink::SwitchToDownloader,
                   "Cannot Switch to Downloader, Since ", 20000},
        SilentCase{"SendCode5C", &PhoneLink::SendCode5C, nullptr, 2000},
        SilentCase{"SendSpc", &PhoneLink::SendSpc, nullptr, 2000},
        SilentCase{"PollReady", &PhoneLink::PollReady, nullptr, 2000}),
    [](const testing::TestParamInfo<SilentCase>& info) { return info.param.name; });

TEST_F(LinkTest, ModeChangesSucceedOnTheirEcho) {
    // Each command gets its own reply code, so the answer has to be replaced before the next call.
    AnswerEach(DiagReply({0x29, 0x01, 0x00}));
    EXPECT_TRUE(link_.SetOffline());
    AnswerEach(DiagReply({0x3A}));
    EXPECT_TRUE(link_.SwitchToDownloader());
    AnswerEach(DiagReply({0x5C, 0x01, 0x00, 0xC2, 0x01, 0x00}));
    EXPECT_TRUE(link_.SendCode5C());
    // The bare code 0x41 is enough for success; no result byte has to follow.
    AnswerEach(DiagReply({0x41}));
    EXPECT_TRUE(link_.SendSpc());
}

TEST_F(LinkTest, PollReadyNeedsStatusZero) {
    // The two replies differ only in their last byte, so that byte alone decides between ready and
    // not ready.
    AnswerEach(DiagReply({0x4B, 0x04, 0x0E, 0x00, 0x00}));
    EXPECT_TRUE(link_.PollReady());
    AnswerEach(DiagReply({0x4B, 0x04, 0x0E, 0x00, 0x01}));
    EXPECT_FALSE(link_.PollReady());
}

TEST_F(LinkTest, ServiceCodeNeverShowsInTheReason) {
    // A code is set first so that there is something to leak. Comparing the whole reason then
    // proves that its digits are not in it.
    link_.SetServiceCode(*ServiceCode::Parse("493817"));
    AnswerEach(DiagReply({0x42}));
    EXPECT_FALSE(link_.SendSpc());
    EXPECT_EQ(link_.LastError(),
              "the correct SPC has not yet been entered to unlock service programming");
}

struct AtAnswerCase {
    const char* name;
    std::string answer;
    bool switched;
};

void PrintTo(const AtAnswerCase& c, std::ostream* os) {
    *os << c.name;
}

class SwitchPortToDiagTest : public LinkTest, public testing::WithParamInterface<AtAnswerCase> {};

TEST_P(SwitchPortToDiagTest, NeedsTheEchoAndOk) {
    AnswerEach(Text(GetParam().answer), 50);
    EXPECT_EQ(link_.SwitchPortToDiag(), GetParam().switched);
    // Checked for failing answers too: the command goes out as plain text ended by a carriage
    // return, without FCS or flag.
    EXPECT_EQ(FirstWrite(), Text("AT$QCDMG\r"));
}

// The answer must hold the echo and a complete OK line. "Cut" lacks only the last line feed and
// still fails, while letter case and extra line ends after OK do not matter.
INSTANTIATE_TEST_SUITE_P(
    Answers, SwitchPortToDiagTest,
    testing::Values(AtAnswerCase{"Ok", "AT$QCDMG\r\r\nOK\r\n", true},
                    AtAnswerCase{"AnyCase", "at$qcdmg\r\r\nok\r\n", true},
                    AtAnswerCase{"MoreAfterOk", "AT$QCDMG\r\r\nOK\r\n\r\n", true},
                    AtAnswerCase{"Error", "AT$QCDMG\r\r\nERROR\r\n", false},
                    AtAnswerCase{"Cut", "AT$QCDMG\r\r\nOK\r", false},
                    AtAnswerCase{"Nothing", "", false}),
    [](const testing::TestParamInfo<AtAnswerCase>& info) { return info.param.name; });

// No answer is set, so the peer stays silent. Each layer puts its own text before the reason from
// below, and the AT command goes out between two other requests.
TEST_F(LinkTest, CheckCommunicationNestsTheReasonsOfASilentModem) {
    EXPECT_FALSE(link_.CheckCommunication());
    EXPECT_EQ(link_.LastError(),
              "Cannot communicate with the mobile, Since Cannot Get the ESN Number of the Phone, "
              "Since Port Cannot Receive Desired Data from the Phone");
    auto writes = peer_->Writes();
    // ASSERT stops the test here if the count is wrong; reading writes[1] from a shorter list
    // would be out of bounds.
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[1].bytes, Text("AT$QCDMG\r"));
}

TEST_F(LinkTest, CheckCommunicationSwitchesAPortThatSpeaksAt) {
    peer_->SetResponder([](const Bytes& written) {
        std::vector<ScriptedPeer::Reply> replies;
        // Only the AT command is answered. The request before it meets silence, which is what
        // makes CheckCommunication try the switch.
        if (written == Text("AT$QCDMG\r")) {
            replies.push_back({20, Text("AT$QCDMG\r\r\nOK\r\n")});
        }
        return replies;
    });
    EXPECT_TRUE(link_.CheckCommunication());
    EXPECT_EQ(WriteCount(), 2u);  // the ESN is not asked again
}

}  // namespace
}  // namespace varnholt
