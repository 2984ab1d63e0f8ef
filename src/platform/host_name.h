#pragma once

#include <string>

namespace varnholt {

// The machine's name as its network knows it, to tell stations apart; "unknown" when the system
// gives none.
std::string HostName();

}  // namespace varnholt
