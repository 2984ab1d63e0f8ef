#pragma once

#include <cstddef>
#include <cstdint>

namespace varnholt {

// The 16-bit frame check sequence of RFC 1662 (CRC-16/X-25).
inline constexpr uint16_t kFcsInitial = 0xFFFF;
// What the register holds after a payload followed by its own FCS.
inline constexpr uint16_t kFcsGood = 0xF0B8;

// Runs the register over more bytes; chain calls to cover a payload held in pieces.
uint16_t FcsUpdate(uint16_t fcs, const uint8_t* data, size_t length);
// The FCS to send after a payload (the complemented register), least significant byte first.
uint16_t FcsOf(const uint8_t* data, size_t length);
// True when data ends in the FCS of the bytes before it.
bool HasGoodFcs(const uint8_t* data, size_t length);

}  // namespace varnholt
