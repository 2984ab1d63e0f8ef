#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "link/nv_status.h"
#include "link/phone_link.h"

namespace varnholt {

// One NV item as the backup file stores it.
struct NvItemRecord {
    uint16_t item = 0;
    NvData data{};
    uint16_t status = NV_DONE_S;

    bool operator==(const NvItemRecord&) const = default;
};

constexpr size_t kNvRecordSize = 136;
constexpr size_t kNvRecordCount = 723;
constexpr size_t kNvBackupFileSize = kNvRecordSize * kNvRecordCount;
constexpr uint16_t kNvEndMarkerId = 8000;

using NvBackupRecords = std::array<NvItemRecord, kNvRecordCount>;

// Backup and restore walk the records in order and stop at the first one this is true for.
constexpr bool EndsNvRecords(const NvItemRecord& record) {
    return record.item >= kNvEndMarkerId;
}

}  // namespace varnholt
