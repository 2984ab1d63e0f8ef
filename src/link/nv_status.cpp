#include "link/nv_status.h"

#include <array>

namespace varnholt {

bool NvStatusIsFinal(uint16_t status) {
    return status != NV_DONE_S && status != NV_BUSY_S && status != NV_FAIL_S &&
           status != NV_RWOPFAILED_S;
}

const char* NvStatusText(uint16_t status) {
    static constexpr std::array<const char*, 11> kTexts = {
        "",
        "Request is queued",
        "Unrecognizable command field",
        "The NVM is full",
        "Command failed, reason other than NVM was full",
        "Variable was not active",
        "Bad parameter in command block",
        "Parameter is write-protected and thus read only",
        "Item not valid for Target",
        "free memory exhausted",
        "address is not a valid allocation ",
    };
    return status < kTexts.size() ? kTexts[status] : "";
}

}  // namespace varnholt
