/*
 * Builds the byte frames that a test feeds in as replies. The checksum is appended to the payload
 * first, then both are escaped together, and the closing flag goes on last, unescaped.
 */
#include "support/reply_frames.h"

namespace varnholt {
namespace {

// Works from the lowest bit up, starting at 0xFFFF and inverting at the end; an empty payload
// gives 0x0000.
uint16_t BitwiseFcs(const std::vector<uint8_t>& data) {
    uint16_t r = 0xFFFF;
    for (uint8_t byte : data) {
        r ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            r = (r & 1) ? static_cast<uint16_t>((r >> 1) ^ 0x8408) : static_cast<uint16_t>(r >> 1);
        }
    }
    return static_cast<uint16_t>(~r);
}

}  // namespace

std::vector<uint8_t> FrameReply(const std::vector<uint8_t>& payload, bool openingFlag) {
    std::vector<uint8_t> body = payload;
    const uint16_t fcs = BitwiseFcs(payload);
    // The checksum goes low byte first: 0x906E is sent as 6E 90.
    body.push_back(static_cast<uint8_t>(fcs));
    body.push_back(static_cast<uint8_t>(fcs >> 8));
    std::vector<uint8_t> frame;
    if (openingFlag) {
        frame.push_back(0x7E);
    }
    for (uint8_t byte : body) {
        // Checksum bytes are escaped too, so a bare 0x7E can only be a flag. 0x7E becomes 7D 5E
        // and 0x7D becomes 7D 5D.
        if (byte == 0x7E || byte == 0x7D) {
            frame.push_back(0x7D);
            frame.push_back(byte ^ 0x20);
        } else {
            frame.push_back(byte);
        }
    }
    frame.push_back(0x7E);
    return frame;
}

}  // namespace varnholt
