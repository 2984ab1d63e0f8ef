#pragma once

#include <cstddef>
#include <cstdint>

namespace varnholt {

inline constexpr uint8_t kHdlcFlag = 0x7E;
inline constexpr uint8_t kHdlcEscape = 0x7D;
inline constexpr uint8_t kHdlcEscapeXor = 0x20;

// Writes data with every flag and escape byte escaped; out needs room for 2 × length bytes.
// Returns the stuffed length.
size_t Stuff(const uint8_t* data, size_t length, uint8_t* out);
// Restores escaped bytes; out may be data itself (the result is never longer). An escape byte
// with nothing after it is dropped. Returns the unstuffed length.
size_t Unstuff(const uint8_t* data, size_t length, uint8_t* out);

}  // namespace varnholt
