#pragma once

#include <algorithm>

#include "nv/nv_item_list.h"
#include "sim/nv_store.h"

namespace varnholt {

// The records that a backup of a modem with this store holds: each listed item as the store
// answers its read.
inline NvBackupRecords BackupRecordsOf(const sim::NvStore& store) {
    NvBackupRecords records = *NewNvBackupRecords();
    for (size_t i = 0; i < kNvItemListSize; ++i) {
        const sim::NvReadResult read = store.Read(records[i].item);
        records[i].status = read.status;
        std::copy(read.data.begin(), read.data.end(), records[i].data.begin());
    }
    return records;
}

}  // namespace varnholt
