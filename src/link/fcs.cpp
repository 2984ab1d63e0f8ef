/*
 * Computes the FCS a byte at a time from a table built at compile time. FcsOf complements the
 * register for sending, while HasGoodFcs leaves it as it is and compares it with a constant.
 */
#include "link/fcs.h"

#include <array>

namespace varnholt {
namespace {

constexpr std::array<uint16_t, 256> MakeFcsTable() {
    std::array<uint16_t, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        uint16_t v = static_cast<uint16_t>(byte);
        for (int bit = 0; bit < 8; ++bit) {
            // Works from the lowest bit up, hence the reflected polynomial 0x8408. Byte 1 ends as
            // 0x1189.
            v = static_cast<uint16_t>((v & 1) ? (v >> 1) ^ 0x8408 : v >> 1);
        }
        table[byte] = v;
    }
    return table;
}

constexpr std::array<uint16_t, 256> kFcsTable = MakeFcsTable();

}  // namespace

uint16_t FcsUpdate(uint16_t fcs, const uint8_t* data, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        fcs = static_cast<uint16_t>((fcs >> 8) ^ kFcsTable[(fcs ^ data[i]) & 0xFF]);
    }
    return fcs;
}

uint16_t FcsOf(const uint8_t* data, size_t length) {
    return static_cast<uint16_t>(~FcsUpdate(kFcsInitial, data, length));
}

bool HasGoodFcs(const uint8_t* data, size_t length) {
    return FcsUpdate(kFcsInitial, data, length) == kFcsGood;
}

}  // namespace varnholt
