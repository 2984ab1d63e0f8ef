/*
 * Checks EncodeFrame and DecodeFrame against the same fixed frames in both directions, then that
 * damaged frames decode to nothing.
 */
#include "sim/hdlc.h"

#include <gtest/gtest.h>

#include <vector>

namespace varnholt::sim {
namespace {

using Bytes = std::vector<uint8_t>;

// frame holds the bytes on the wire: payload and FCS, low byte first, both stuffed, then the
// closing flag. A stuffed byte becomes 0x7D and the byte XOR 0x20, so 0x7E travels as 0x7D 0x5E.
struct FrameCase {
    const char* name;
    Bytes payload;
    bool openingFlag;
    Bytes frame;
};

// Frames worked out by hand from RFC 1662, independent of the encoder.
const FrameCase kFrames[] = {
    {"dload nop", {0x06}, true, {0x7E, 0x06, 0x4E, 0x95, 0x7E}},
    {"diag esn", {0x01}, false, {0x01, 0xF1, 0xE1, 0x7E}},
    {"diag offline", {0x29, 0x01, 0x00}, false, {0x29, 0x01, 0x00, 0x31, 0x40, 0x7E}},
    {"flag and escape stuffed", {0x7E, 0x7D}, false, {0x7D, 0x5E, 0x7D, 0x5D, 0xF1, 0xCD, 0x7E}},
    {"flag inside the fcs stuffed", {0x01, 0x4D}, true, {0x7E, 0x01, 0x4D, 0x7D, 0x5E, 0x8F, 0x7E}},
};

TEST(SimHdlcTest, EncodesAndDecodesKnownFrames) {
    for (const auto& c : kFrames) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EncodeFrame(c.payload, c.openingFlag), c.frame);
        // DecodeFrame takes the body without its flags.
        Bytes body(c.frame.begin() + (c.openingFlag ? 1 : 0), c.frame.end() - 1);
        EXPECT_EQ(DecodeFrame(body), c.payload);
    }
}

TEST(SimHdlcTest, RejectsDamagedFrames) {
    const Bytes good = {0x01, 0xF1, 0xE1};
    const Bytes cases[] = {
        {0x01, 0xF1, 0xE0},        // wrong FCS
        {0x01, 0xF1, 0xE1, 0x7D},  // escape without a byte after it
        {0xF1},                    // shorter than an FCS
    };
    // The undamaged frame must decode, or the refusals below would prove nothing.
    ASSERT_TRUE(DecodeFrame(good));
    for (const auto& frame : cases) {
        EXPECT_FALSE(DecodeFrame(frame));
    }
}

}  // namespace
}  // namespace varnholt::sim
