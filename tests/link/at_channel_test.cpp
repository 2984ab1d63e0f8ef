/*
 * Drives the AT command channel against a scripted serial peer on a virtual clock, so that
 * answers, waiting times and repeated writes can be checked exactly and without real delay. A test
 * sets the peer's answer, calls the channel, then compares the result with the bytes written and
 * the time that has passed. Execute lies behind the other commands: it sends the text with a
 * carriage return, polls in steps of 200 ms and finds the answer line, from which version and DIAG
 * mode are read.
 */
#include "link/at_channel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/virtual_clock.h"
#include "support/scripted_device.h"

namespace varnholt {
namespace {

Bytes BytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// The modem answers every command with `answer`, delayMs after the write.
class AtChannelTest : public testing::Test {
  protected:
    AtChannelTest() { EXPECT_TRUE(channel_.Port().Open(3, 115200, 8, 1)); }

    // A later call replaces the earlier answer. The lambda holds copies, because it runs during
    // later writes, when the arguments are gone.
    void AnswerWith(const std::string& answer, uint64_t delayMs = 30) {
        peer_->SetResponder([answer, delayMs](const Bytes&) {
            return std::vector<ScriptedPeer::Reply>{{delayMs, BytesOf(answer)}};
        });
    }

    std::vector<std::string> Written() const {
        std::vector<std::string> texts;
        for (const ScriptedPeer::WriteRecord& record : peer_->Writes()) {
            texts.emplace_back(record.bytes.begin(), record.bytes.end());
        }
        return texts;
    }

    // The order matters: the peer is built from the clock, and the channel from both.
    VirtualClock clock_;
    std::shared_ptr<ScriptedPeer> peer_ = std::make_shared<ScriptedPeer>(clock_);
    AtChannel channel_{peer_->MakeDevice(), clock_};
};

TEST_F(AtChannelTest, AnswerLineIsTheTextBetweenTheFirstTwoLineEnds) {
    struct Case {
        const char* answer;
        bool ok;
        const char* line;  // null: no line found
    };
    // Only the pair CR LF counts as a line end. In the echoed case the first pair follows
    // "AT+GMR\r", so the line is "V1 V2 V3". The result is false when no second line end comes or
    // when the line is exactly ERROR in any mix of case; "+CME ERROR: 10" therefore counts as
    // success, and so does an empty line.
    const Case cases[] = {
        {"\r\nOK\r\n", true, "OK"},
        {"\r\nERROR\r\n", false, "ERROR"},
        {"\r\nerror\r\n", false, "error"},
        {"\r\nErRoR\r\n", false, "ErRoR"},
        {"\r\n+CME ERROR: 10\r\n", true, "+CME ERROR: 10"},
        {"AT+GMR\r\r\nV1 V2 V3\r\n\r\nOK\r\n", true, "V1 V2 V3"},  // echoed command
        {"\r\n\r\nOK\r\n", true, ""},
        {"\r\nOK", false, nullptr},
        {"OK\r", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        AnswerWith(c.answer);
        std::string line;
        EXPECT_EQ(channel_.Execute("AT+GMR", line), c.ok);
        if (c.line != nullptr) {
            EXPECT_EQ(line, c.line);
        }
        EXPECT_EQ(channel_.Answer(), c.answer);
    }
    EXPECT_EQ(Written().back(), "AT+GMR\r");
}

TEST_F(AtChannelTest, VersionIsTheWordAfterTheFirstBlank) {
    struct Case {
        const char* line;
        const char* version;
    };
    // In "V1 V2 V3" the word starts after the first blank and stops at the second, which gives
    // "V2". "Rev " has nothing after its blank, so the version becomes empty, and the call still
    // succeeds.
    const Case cases[] = {
        {"V1 V2 V3", "V2"},
        {"+GMR: M6246_B03", "M6246_B03"},  // the word ends the line: the rest of the line
        {"M6246_B03", "M6246_B03"},        // no blank: from the start
        {"Rev ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        AnswerWith(std::string("AT+GMR\r\r\n") + c.line + "\r\n\r\nOK\r\n");
        // The old text shows that the version is overwritten even when the new one is empty.
        std::string version = "stale";
        EXPECT_TRUE(channel_.GetVersion(version));
        EXPECT_EQ(version, c.version);
    }
    AnswerWith("\r\nERROR\r\n");
    std::string version;
    EXPECT_FALSE(channel_.GetVersion(version));
}

TEST_F(AtChannelTest, QueryDiagReadsTheDigitAfterTheEchoedName) {
    struct Case {
        const char* answer;
        int mode;
    };
    // Zero is the result for a reported mode 0, for an unreadable digit and for an error alike, so
    // a caller cannot tell them apart.
    const Case cases[] = {
        {"\r\n+KDIAG: 6\r\n\r\nOK\r\n", 6},
        {"AT+KDIAG?\r\r\n+KDIAG: 0\r\n\r\nOK\r\n", 0},
        {"\r\n+KDIAG: x\r\n", 0},
        {"\r\n+KDIAG:\r\n", 0},  // too short to hold a digit
        {"\r\nERROR\r\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        AnswerWith(c.answer);
        EXPECT_EQ(channel_.QueryDiag(), c.mode);
    }
    EXPECT_EQ(Written().back(), "AT+KDIAG?\r");
}

TEST_F(AtChannelTest, SetDiagAndSendRawSendTheirCommandAndFailOnError) {
    AnswerWith("\r\nOK\r\n");
    EXPECT_TRUE(channel_.SetDiag(6));
    EXPECT_TRUE(channel_.SendRaw("AT+KCDRUN=E"));
    AnswerWith("\r\nERROR\r\n");
    EXPECT_FALSE(channel_.SetDiag(0));
    EXPECT_FALSE(channel_.SendRaw("AT+KCDRUN=8"));
    const std::vector<std::string> expected{"AT+KDIAG=6\r", "AT+KCDRUN=E\r", "AT+KDIAG=0\r",
                                            "AT+KCDRUN=8\r"};
    EXPECT_EQ(Written(), expected);
}

TEST_F(AtChannelTest, OverlongAnswerIsCutAt256AndTheRestDiscardedByTheNextWrite) {
    // 2 + 300 + 2 = 304 characters, of which 256 are taken and 48 stay pending in the peer.
    const std::string answer = "\r\n" + std::string(300, 'A') + "\r\n";
    AnswerWith(answer);
    std::string line;
    EXPECT_FALSE(channel_.Execute("AT+GMR", line)) << "the second line end is past the cut";
    EXPECT_EQ(channel_.Answer(), answer.substr(0, AtChannel::kMaxAnswer));
    EXPECT_EQ(peer_->Pending(), answer.size() - AtChannel::kMaxAnswer);

    AnswerWith("\r\nOK\r\n");
    EXPECT_TRUE(channel_.Execute("AT", line));
    EXPECT_EQ(line, "OK");
    // The purge that goes with the write drops those 48 bytes; otherwise they would stand in front
    // of the next answer.
    EXPECT_EQ(peer_->Writes().back().purge, SerialDevice::Purge::InputAndOutput);
}

TEST_F(AtChannelTest, AnswerIsTakenOnceItStopsGrowing) {
    // The answer comes in two parts 150 ms apart: the first poll pair sees it still growing.
    peer_->SetResponder([](const Bytes&) {
        return std::vector<ScriptedPeer::Reply>{{50, BytesOf("\r\nV1 ")}, {200, BytesOf("V2\r\n")}};
    });
    std::string line;
    EXPECT_TRUE(channel_.Execute("AT+GMR", line));
    EXPECT_EQ(line, "V1 V2");
    // The second part arrives at 200 ms, the end of the first step, so another full step is needed
    // to see the answer stand still.
    EXPECT_EQ(clock_.Now(), 400u);
}

TEST_F(AtChannelTest, SettingsKeepTheirBounds) {
    // A value that is too large is accepted and cut to 5000, whereas a number of tries outside 1
    // to 9 is refused below.
    EXPECT_TRUE(channel_.SetTimeout(8000));
    EXPECT_TRUE(channel_.SetTries(1));
    AnswerWith("");  // silent
    std::string line;
    EXPECT_FALSE(channel_.Execute("AT", line));
    EXPECT_EQ(clock_.Now(), 5000u + 200u) << "the time-out is held at 5000 ms";

    for (int bad : {0, 10, -1}) {
        EXPECT_FALSE(channel_.SetTries(bad)) << bad;
    }
    EXPECT_TRUE(channel_.SetTries(9));
    EXPECT_TRUE(channel_.SetTimeout(0));
    const uint64_t start = clock_.Now();
    EXPECT_FALSE(channel_.Execute("AT", line));
    // One write from the single try above, then nine from this call.
    EXPECT_EQ(peer_->Writes().size(), 1u + 9u);
    // A time-out of zero still waits one step per try: 9 * 200 = 1800 ms.
    EXPECT_EQ(clock_.Now() - start, 9u * 200u) << "each attempt polls at least once";
}

TEST_F(AtChannelTest, SilentModemCostsTriesTimesTimeoutAndOnePollStep) {
    channel_.SetTimeout(1000);
    channel_.SetTries(2);
    AnswerWith("");
    std::string line;
    EXPECT_FALSE(channel_.Execute("AT+KDIAG?", line));
    // 2 * 1200 = 2400 ms: a try ends one step after its time-out has run out.
    EXPECT_EQ(clock_.Now(), 2u * (1000u + 200u));
    EXPECT_EQ(peer_->Writes().size(), 2u);
}

TEST_F(AtChannelTest, ShortWriteMovesOnToTheNextAttemptAtOnce) {
    channel_.SetTries(2);
    peer_->ShortenWrites(1, 2);
    AnswerWith("\r\nOK\r\n");
    std::string line;
    EXPECT_TRUE(channel_.Execute("AT", line));
    EXPECT_EQ(peer_->Writes().size(), 2u);
    // The 200 ms are the one step of the second try, which got its answer after 30 ms.
    EXPECT_EQ(clock_.Now(), 200u) << "no waiting after the short write";

    // Now both tries are cut short, so the command fails although the peer is still set to answer
    // OK.
    peer_->ShortenWrites(2, 0);
    EXPECT_FALSE(channel_.Execute("AT", line));
}

TEST(AtChannelClosedTest, ClosedPortFailsWithoutWaiting) {
    VirtualClock clock;
    auto peer = std::make_shared<ScriptedPeer>(clock);
    // The port is never opened here, unlike in the fixture, so the calls must return before they
    // write or wait.
    AtChannel channel(peer->MakeDevice(), clock);
    std::string line;
    EXPECT_FALSE(channel.Execute("AT", line));
    EXPECT_EQ(channel.QueryDiag(), 0);
    EXPECT_EQ(clock.Now(), 0u);
    EXPECT_TRUE(peer->Writes().empty());
}

}  // namespace
}  // namespace varnholt
