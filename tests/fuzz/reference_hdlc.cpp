/*
 * Decodes flag-delimited, byte-stuffed frames in the plainest way, as a yardstick for the link's
 * own decoder. A single reply loses its flags in ReferenceDecodeReply, while a stream is cut up by
 * ReferenceSplitStream; either way the bytes between flags go to ReferenceDecodeInside, which
 * undoes the stuffing before checking the checksum, as that covers the plain bytes.
 */
#include "reference_hdlc.h"

namespace varnholt::fuzz {
namespace {

constexpr uint8_t kFlag = 0x7E;
constexpr uint8_t kEscape = 0x7D;

}  // namespace

// Running the CRC over the payload and its transmitted checksum together leaves the constant
// 0xF0B8 when both agree, so the checksum need not be split off first.
bool ReferenceGoodFcs(const std::vector<uint8_t>& payloadAndFcs) {
    uint16_t crc = 0xFFFF;
    for (uint8_t byte : payloadAndFcs) {
        for (int bit = 0; bit < 8; ++bit) {
            const bool low = ((crc ^ (byte >> bit)) & 1) != 0;
            crc = static_cast<uint16_t>(crc >> 1);
            if (low) {
                crc ^= 0x8408;
            }
        }
    }
    return crc == 0xF0B8;
}

std::vector<uint8_t> ReferenceUnstuff(const std::vector<uint8_t>& stuffed) {
    std::vector<uint8_t> plain;
    for (size_t i = 0; i < stuffed.size(); ++i) {
        if (stuffed[i] != kEscape) {
            // The pair 7D 5E becomes 7E; an escape with nothing after it is dropped.
            plain.push_back(stuffed[i]);
        } else if (i + 1 < stuffed.size()) {
            plain.push_back(static_cast<uint8_t>(stuffed[++i] ^ 0x20));
        }
    }
    return plain;
}

DecodedReply ReferenceDecodeInside(const std::vector<uint8_t>& inside) {
    std::vector<uint8_t> plain = ReferenceUnstuff(inside);
    // One payload byte and two checksum bytes are the least, counted after unstuffing.
    if (plain.size() < 3) {
        return {FrameVerdict::NoPayload, {}};
    }
    if (!ReferenceGoodFcs(plain)) {
        return {FrameVerdict::WrongCrc, {}};
    }
    plain.resize(plain.size() - 2);
    return {FrameVerdict::Good, plain};
}

DecodedReply ReferenceDecodeReply(const std::vector<uint8_t>& received, bool framed) {
    if (received.empty() || received.back() != kFlag) {
        return {FrameVerdict::NoEndFlag, {}};
    }
    std::vector<uint8_t> inside(received.begin(), received.end() - 1);
    if (framed && !inside.empty() && inside.front() == kFlag) {
        inside.erase(inside.begin());
    }
    return ReferenceDecodeInside(inside);
}

std::vector<std::vector<uint8_t>> ReferenceSplitStream(const std::vector<uint8_t>& received,
                                                       size_t& unclosed) {
    std::vector<std::vector<uint8_t>> replies;
    // Bytes ahead of the first flag count as a reply already open. From there flags alternately
    // close and open: 41 7E 7E 42 gives one reply, 41, and leaves 1 byte unclosed.
    bool open = !received.empty() && received.front() != kFlag;
    std::vector<uint8_t> inside;
    for (uint8_t byte : received) {
        if (byte != kFlag) {
            if (open) {
                inside.push_back(byte);
            }
            continue;
        }
        if (open) {
            replies.push_back(inside);
            inside.clear();
        }
        open = !open;
    }
    unclosed = open ? inside.size() : 0;
    return replies;
}

}  // namespace varnholt::fuzz
