#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sim/modem.h"

namespace varnholt::sim {

// The modem's judgement of an upgrade, which its report and its verdict text both give.

// "matches" when the image equals its file and every byte of it was written, "differs"
// otherwise, "unchecked" when there is no file to compare with.
std::string_view ImageComparison(const FlashedImage& image);

// The NV items that a host reads differently now than before the upgrade: another status or
// other data. An inactive item and one the modem does not hold read alike.
std::vector<uint16_t> ChangedNvItems(const ModemReport& report);

// What the simulated modem has to say about an upgrade, for people: every image flashed and
// whether it equals its file, the firmware it now runs, and whether its NV items read as before.
std::string DescribeVerdict(const ModemReport& report);

}  // namespace varnholt::sim
