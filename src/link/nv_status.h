#pragma once

#include <cstdint>

namespace varnholt {

// The status an NV item read or write comes back with.
enum NvStatus : uint16_t {
    NV_DONE_S = 0,
    NV_BUSY_S = 1,
    NV_BADCMD_S = 2,
    NV_FULL_S = 3,
    NV_FAIL_S = 4,
    NV_NOTACTIVE_S = 5,
    NV_BADPARM_S = 6,
    NV_READONLY_S = 7,
    NV_BADTG_S = 8,
    NV_NOMEM_S = 9,
    NV_NOTALLOC_S = 10,
    // Ours, not the modem's: the request got no valid reply.
    NV_RWOPFAILED_S = 0xFFFF,
};

// Whether the modem's status for an item is one that asking again cannot change: anything but
// success, "busy", a general failure and no answer at all.
bool NvStatusIsFinal(uint16_t status);

// The text a failure message names for a status; empty for success and unknown codes.
const char* NvStatusText(uint16_t status);

}  // namespace varnholt
