/*
 * Converts between integers and bytes at a given offset or at the end of a vector, in either byte
 * order. The fixed-width readers go through the two general ones, which take the width in bytes.
 * The caller keeps that width within 1 to 4 and the offset plus width inside the span.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace varnholt::sim {

// The modem's wire values: DIAG, vendor and streaming fields little-endian, DLOAD fields
// big-endian. Readers take the value at a byte offset; writers append it.

inline uint32_t ReadLe(std::span<const uint8_t> bytes, size_t at, int size) {
    uint32_t value = 0;
    // Starts at the last byte, the most significant one: 34 12 gives 0x12, then 0x1234.
    for (int i = size - 1; i >= 0; --i) {
        value = value << 8 | bytes[at + static_cast<size_t>(i)];
    }
    return value;
}

inline uint32_t ReadBe(std::span<const uint8_t> bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int i = 0; i < size; ++i) {
        value = value << 8 | bytes[at + static_cast<size_t>(i)];
    }
    return value;
}

inline uint16_t Le16(std::span<const uint8_t> bytes, size_t at) {
    return static_cast<uint16_t>(ReadLe(bytes, at, 2));
}
inline uint32_t Le32(std::span<const uint8_t> bytes, size_t at) {
    return ReadLe(bytes, at, 4);
}
inline uint16_t Be16(std::span<const uint8_t> bytes, size_t at) {
    return static_cast<uint16_t>(ReadBe(bytes, at, 2));
}
inline uint32_t Be32(std::span<const uint8_t> bytes, size_t at) {
    return ReadBe(bytes, at, 4);
}

inline void PutLe(std::vector<uint8_t>& bytes, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

inline void PutBe(std::vector<uint8_t>& bytes, uint32_t value, int size) {
    // The highest byte goes first: 0x1234 with size 2 appends 12, then 34.
    for (int i = size - 1; i >= 0; --i) {
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

}  // namespace varnholt::sim
