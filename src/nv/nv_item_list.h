#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "nv/nv_item_record.h"

namespace varnholt {

constexpr size_t kNvItemListSize = 715;

// The NV items that are backed up, in backup order; some ids occur twice on purpose.
const std::array<uint16_t, kNvItemListSize>& NvItemList();

// A fresh record array: the list's ids, the end marker behind them, everything else zero. On the
// heap, since it is larger than a worker thread's stack should carry.
std::unique_ptr<NvBackupRecords> NewNvBackupRecords();

}  // namespace varnholt
