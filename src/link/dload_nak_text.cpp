/*
 * Looks up the text for a NAK reason, using the reason as the table index, so the order of the
 * entries is part of the protocol. Reason 0 and reasons from 13 up give an empty string, never
 * null, which lets callers pass the result on as text.
 */
#include "link/dload_nak_text.h"

#include <array>

namespace varnholt {

const char* DloadNakText(uint16_t reason) {
    static constexpr std::array<const char*, 13> kTexts = {
        "",
        "invalid frame check sequence",
        "destination address is invalid",
        "operation length is invalid",
        "packet was too short for this cmd",
        "packet was too long for phone's buffer",
        "packet command code was unknown",
        "operation did not succeed",
        "intelligent ID code was wrong",
        "programming voltage out of spec",
        "readback verify did not match",
        "not permitted without unlock",
        "invalid security code",
    };
    return reason < kTexts.size() ? kTexts[reason] : "";
}

}  // namespace varnholt
