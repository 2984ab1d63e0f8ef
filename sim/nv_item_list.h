#pragma once

#include <cstdint>
#include <vector>

namespace varnholt::sim {

// The NV items the tool backs up, in the tool's order (duplicates included): the items a modem
// of this kind carries from the factory.
const std::vector<uint16_t>& FactoryNvItems();

}  // namespace varnholt::sim
