/*
 * Escapes and restores the bytes that have a meaning in HDLC framing. Adding and judging the
 * closing flag is left to the caller.
 */
#include "link/hdlc.h"

namespace varnholt {

// 7E becomes 7D 5E and 7D becomes 7D 5D. Output can run ahead of input, so out must not overlap
// data.
size_t Stuff(const uint8_t* data, size_t length, uint8_t* out) {
    size_t n = 0;
    for (size_t i = 0; i < length; ++i) {
        if (data[i] == kHdlcFlag || data[i] == kHdlcEscape) {
            out[n++] = kHdlcEscape;
            out[n++] = data[i] ^ kHdlcEscapeXor;
        } else {
            out[n++] = data[i];
        }
    }
    return n;
}

size_t Unstuff(const uint8_t* data, size_t length, uint8_t* out) {
    size_t n = 0;
    for (size_t i = 0; i < length; ++i) {
        if (data[i] != kHdlcEscape) {
            out[n++] = data[i];
        } else if (++i < length) {
            out[n++] = data[i] ^ kHdlcEscapeXor;
        }
    }
    return n;
}

}  // namespace varnholt
