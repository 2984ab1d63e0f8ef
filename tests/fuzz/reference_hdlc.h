#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace varnholt::fuzz {

// A plain decoder of the modem's replies, written apart from the engine (bit-by-bit CRC, no
// in-place tricks), so that the fuzz targets can tell a wrong verdict from a right one.

enum class FrameVerdict { NoEndFlag, NoPayload, WrongCrc, Good };

struct DecodedReply {
    FrameVerdict verdict;
    std::vector<uint8_t> payload;  // without the FCS; only for Good
};

// True when the CRC-16/X-25 over payload and FCS leaves the RFC 1662 good residue.
bool ReferenceGoodFcs(const std::vector<uint8_t>& payloadAndFcs);

// 7D b gives b ^ 0x20; an escape with nothing after it is dropped.
std::vector<uint8_t> ReferenceUnstuff(const std::vector<uint8_t>& stuffed);

// One reply of an ordinary request: closed by a flag, opened by one (which may be lost) when
// framed is true.
DecodedReply ReferenceDecodeReply(const std::vector<uint8_t>& received, bool framed);

// The inside of one reply of a stream write's reply window, between its flags.
DecodedReply ReferenceDecodeInside(const std::vector<uint8_t>& inside);

// The replies of a stream write's window: a missing first flag is put in front; a flag opens a
// reply when none is open and closes the open one otherwise; what follows the last unclosed flag
// is no reply yet. Gives the inside of each complete reply, in order, and in unclosed the bytes
// of the reply still open at the end (0 when none is).
std::vector<std::vector<uint8_t>> ReferenceSplitStream(const std::vector<uint8_t>& received,
                                                       size_t& unclosed);

}  // namespace varnholt::fuzz
