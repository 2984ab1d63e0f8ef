/*
 * Converts 16-bit and 32-bit integers to and from byte arrays in a stated order by shifting, so
 * the result does not depend on the host's own byte order. The writers return arrays; the readers
 * take a bare pointer, and the caller must make sure that 2 or 4 bytes are there.
 */
#pragma once

#include <array>
#include <cstdint>

namespace varnholt {

// DIAG, streaming and vendor fields travel least significant byte first, DLOAD fields most
// significant byte first.

constexpr std::array<uint8_t, 2> Le16(uint16_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
}

constexpr std::array<uint8_t, 4> Le32(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}

constexpr std::array<uint8_t, 2> Be16(uint16_t v) {
    return {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

constexpr std::array<uint8_t, 4> Be32(uint32_t v) {
    return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

constexpr uint16_t ReadLe16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

constexpr uint32_t ReadLe32(const uint8_t* p) {
    // Each byte is widened before its shift, because a plain byte promotes to signed int and a top
    // byte of 0x80 or more would reach the sign bit.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

constexpr uint16_t ReadBe16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

}  // namespace varnholt
