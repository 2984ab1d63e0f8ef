#pragma once

#include "nv/nv_line.h"

namespace varnholt {

// Hands the modem the image version block before NV items are read or written. Whatever the
// modem answers, the NV work goes on; a refusal stays in the link's last error.
void PrepareNvAccess(NvLine& nv);

}  // namespace varnholt
