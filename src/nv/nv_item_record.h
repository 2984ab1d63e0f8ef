#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "link/phone_link.h"

namespace varnholt {

// NV statuses the backup and the restore act on; the modem's own codes, plus the one the link
// sets when no valid answer came.
constexpr uint16_t kNvStatusDone = 0;
constexpr uint16_t kNvStatusNotActive = 5;
constexpr uint16_t kNvStatusReadOnly = 7;
constexpr uint16_t kNvStatusNoAnswer = 0xFFFF;

// One NV item as the backup file stores it.
struct NvItemRecord {
    uint16_t item = 0;
    NvData data{};
    uint16_t status = kNvStatusDone;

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
