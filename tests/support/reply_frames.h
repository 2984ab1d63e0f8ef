#pragma once

#include <cstdint>
#include <vector>

namespace varnholt {

// Frames replies for tests with a bit-by-bit CRC of its own, so that a fault in the product's
// table-driven framing cannot hide itself. Frames the product sends are pinned as literals.
std::vector<uint8_t> FrameReply(const std::vector<uint8_t>& payload, bool openingFlag);

// DIAG and vendor replies come without an opening flag, DLOAD and streaming replies with one.
inline std::vector<uint8_t> DiagReply(const std::vector<uint8_t>& payload) {
    return FrameReply(payload, false);
}
inline std::vector<uint8_t> FlaggedReply(const std::vector<uint8_t>& payload) {
    return FrameReply(payload, true);
}

}  // namespace varnholt
