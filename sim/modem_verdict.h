#pragma once

#include <string>

#include "sim/modem.h"

namespace varnholt::sim {

// What the simulated modem has to say about an upgrade: every image flashed and whether it equals
// its file, the firmware it now runs, and whether its NV items are those it had before.
std::string DescribeVerdict(const ModemReport& report);

}  // namespace varnholt::sim
