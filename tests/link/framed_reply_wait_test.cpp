#include "link/framed_reply_wait.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "link/phone_link.h"
#include "platform/virtual_clock.h"
#include "support/reply_frames.h"
#include "support/scripted_device.h"

namespace varnholt {
namespace {

const Bytes kEsnReply = {0x01, 0x78, 0x56, 0x34, 0x12, 0xC5, 0xCC, 0x7E};
const Bytes kDloadAck = {0x7E, 0x02, 0x6A, 0xD3, 0x7E};

Bytes Join(const std::vector<ScriptedPeer::Reply>& pieces) {
    Bytes all;
    for (const auto& piece : pieces) {
        all.insert(all.end(), piece.bytes.begin(), piece.bytes.end());
    }
    return all;
}

// What the fast pacing takes of input arriving in timed pieces (DIAG polls of 10 ms, DLOAD and
// streaming replies with their opening flag, a quiet gap of 2 ms unless told, a time-out of
// 300 ms).
struct CollectCase {
    const char* name;
    bool opensWithFlag;
    std::vector<ScriptedPeer::Reply> pieces;  // delays from the start
    size_t takenBytes;                        // the first bytes of the pieces, in order
    uint64_t endsAtMs;
    bool tooLarge = false;
    uint32_t quietGapMs = 2;
};

void PrintTo(const CollectCase& c, std::ostream* os) {
    *os << c.name;
}

class CollectFramedReplyTest : public testing::TestWithParam<CollectCase> {
  protected:
    VirtualClock clock_;
    std::shared_ptr<ScriptedPeer> peer_ = std::make_shared<ScriptedPeer>(clock_);
    SerialPort port_{peer_->MakeDevice()};
};

TEST_P(CollectFramedReplyTest, TakesTheReplyOnceItsClosingFlagWasFollowedByTheQuietGap) {
    const CollectCase& c = GetParam();
    ASSERT_TRUE(port_.Open(3, 115200, 8, 1));
    for (const auto& piece : c.pieces) {
        peer_->Queue(piece.bytes, piece.delayMs);
    }
    std::vector<uint8_t> taken;
    const FramedReply reply = CollectFramedReply(
        port_, clock_, {c.opensWithFlag, {0, 10}, c.quietGapMs, 300, 1024}, taken);
    EXPECT_EQ(reply.tooLarge, c.tooLarge);
    EXPECT_EQ(clock_.Now(), c.endsAtMs);
    EXPECT_EQ(reply.elapsedMs, c.endsAtMs);
    const Bytes all = Join(c.pieces);
    EXPECT_EQ(taken, Bytes(all.begin(), all.begin() + static_cast<long>(c.takenBytes)));
}

INSTANTIATE_TEST_SUITE_P(
    Arrivals, CollectFramedReplyTest,
    testing::Values(
        CollectCase{"WholeReply", false, {{5, kEsnReply}}, 8, 7},
        // The first piece has no flag: the design's polls (at 10, 20 ms) watch it grow.
        CollectCase{"ReplyInPieces",
                    false,
                    {{5, {0x01, 0x78, 0x56}}, {9, {0x34, 0x12, 0xC5, 0xCC, 0x7E}}},
                    8,
                    12},
        // The flag only seemed to close the reply; what follows is judged by the design's rule
        // and later fails validation, as with the design's pacing.
        CollectCase{"GarbageWithinTheQuietGap", false, {{5, kEsnReply}, {6, {0x55}}}, 9, 20},
        // After the gap the reply is taken; the late byte stays queued for the next purge.
        CollectCase{"ByteAfterTheQuietGap", false, {{5, kEsnReply}, {8, {0x55}}}, 8, 7},
        // Without a gap a reply is taken at its flag; a byte that came along is judged as one
        // within the gap is, later ones stay queued.
        CollectCase{"NoGapByteWithTheReply", false, {{5, kEsnReply}, {5, {0x55}}}, 9, 20, false, 0},
        CollectCase{"NoGapByteAfterTheReply", false, {{5, kEsnReply}, {6, {0x55}}}, 8, 5, false, 0},
        CollectCase{"FlaglessReply", false, {{5, {0x01, 0x78, 0x56}}}, 3, 20},
        // A DLOAD reply's opening flag closes nothing.
        CollectCase{"OpeningFlagAlone", true, {{5, {0x7E}}, {15, {0x02, 0x6A, 0xD3, 0x7E}}}, 5, 22},
        CollectCase{"LostOpeningFlag", true, {{5, {0x02, 0x6A, 0xD3, 0x7E}}}, 4, 7},
        CollectCase{"TwoFlagsInARow", true, {{5, kDloadAck}, {6, {0x7E}}}, 6, 20},
        CollectCase{"Silence", false, {}, 0, 301},
        CollectCase{"TooLarge", false, {{5, Bytes(1030, 0x11)}}, 1025, 5, true}),
    [](const testing::TestParamInfo<CollectCase>& info) { return info.param.name; });

// The same requests under both pacings: the same outcome, the fast one without the polls, and an
// NV reply, which names its item, without the quiet gap too.
struct PacingCase {
    const char* name;
    PacingMode mode;
    uint64_t esnMs;  // an ESN answered after 5 ms
    uint64_t nvMs;   // an NV read answered after 5 ms
    friend void PrintTo(const PacingCase& c, std::ostream* os) { *os << c.name; }
};

class PacedExchangeTest : public testing::TestWithParam<PacingCase> {
  protected:
    PacedExchangeTest() {
        link_.Port().Open(3, 115200, 8, 1);
        link_.SetPacing({GetParam().mode, 2});
    }
    template <typename Body>
    uint64_t Timed(Body body) {
        const uint64_t start = clock_.Now();
        body();
        return clock_.Now() - start;
    }

    VirtualClock clock_;
    std::shared_ptr<ScriptedPeer> peer_ = std::make_shared<ScriptedPeer>(clock_);
    PhoneLink link_{peer_->MakeDevice(), clock_};
};

TEST_P(PacedExchangeTest, EndsAsSoonAsThePacingTakesTheReply) {
    peer_->SetResponder([](const Bytes& request) {
        Bytes payload{request[0]};
        if (request[0] == 0x01) {
            payload.insert(payload.end(), {0x78, 0x56, 0x34, 0x12});
        } else {
            payload.insert(payload.end(), {0x2A, 0x00});  // item 42
            payload.resize(1 + 2 + 128 + 2, 0x00);        // data, status 0
        }
        return std::vector<ScriptedPeer::Reply>{{5, DiagReply(payload)}};
    });
    uint32_t esn = 0;
    EXPECT_EQ(Timed([&] { EXPECT_TRUE(link_.GetEsn(esn)); }), GetParam().esnMs);
    EXPECT_EQ(esn, 0x12345678u);
    NvData data{};
    uint16_t status = 1;
    EXPECT_EQ(Timed([&] { EXPECT_TRUE(link_.NvRead(42, data, status)); }), GetParam().nvMs);
    EXPECT_EQ(status, 0u);
}

INSTANTIATE_TEST_SUITE_P(Modes, PacedExchangeTest,
                         testing::Values(PacingCase{"Fast", PacingMode::Fast, 7, 5},
                                         PacingCase{"Design", PacingMode::Design, 20, 60}),
                         [](const testing::TestParamInfo<PacingCase>& info) {
                             return info.param.name;
                         });

TEST(PacingSettingTest, ReadsModeAndQuietGapAndRefusesTheRest) {
    struct Case {
        const char* mode;
        const char* gap;
        bool ok;
        PacingMode expectedMode;
        uint32_t expectedGap;
    };
    const Case cases[] = {
        {nullptr, nullptr, true, PacingMode::Fast, 2},
        {"fast", "0", true, PacingMode::Fast, 0},
        {"design", nullptr, true, PacingMode::Design, 2},
        {nullptr, "1000", true, PacingMode::Fast, 1000},
        {"Design", nullptr, false, PacingMode::Fast, 2},
        {"", nullptr, false, PacingMode::Fast, 2},
        {nullptr, "1001", false, PacingMode::Fast, 2},
        {nullptr, "2ms", false, PacingMode::Fast, 2},
        {nullptr, "", false, PacingMode::Fast, 2},
        {nullptr, "-1", false, PacingMode::Fast, 2},
    };
    for (const Case& c : cases) {
        const std::string label =
            std::string(c.mode ? c.mode : "(unset)") + " / " + (c.gap ? c.gap : "(unset)");
        Pacing pacing;
        std::string error;
        EXPECT_EQ(PacingFromSettings(c.mode, c.gap, pacing, error), c.ok) << label;
        EXPECT_EQ(pacing.mode, c.expectedMode) << label;
        EXPECT_EQ(pacing.quietGapMs, c.expectedGap) << label;
        EXPECT_EQ(error.empty(), c.ok) << label;
    }
}

}  // namespace
}  // namespace varnholt
