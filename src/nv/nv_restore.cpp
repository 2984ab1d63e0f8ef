#include "nv/nv_restore.h"

#include <algorithm>

#include "link/format_text.h"
#include "link/nv_status.h"
#include "nv/nv_backup_contents.h"
#include "nv/nv_item_list.h"
#include "nv/prepare_nv_access.h"

namespace varnholt {
namespace {

constexpr int kModeSwitchTries = 3;
constexpr uint32_t kModeSwitchRetryWaitMs = 200;
// Kept in both pacings: the modem answers a mode change before it has carried it out, and the
// NV writes that follow need it done; no answer tells when.
constexpr uint32_t kModeSettleMs = 1000;
constexpr uint32_t kWriteRetryWaitMs = 100;
constexpr int kProgressFrom = 82;
constexpr int kProgressSpan = 16;
constexpr uint16_t kImeiItems[] = {550, 4051};

template <typename Request>
void SwitchModemMode(NvLine& nv, Request request) {
    for (int attempt = 0; attempt < kModeSwitchTries; ++attempt) {
        if (request()) {
            break;
        }
        nv.clock.Sleep(kModeSwitchRetryWaitMs);
    }
    nv.clock.Sleep(kModeSettleMs);
}

bool IsImeiItem(uint16_t item) {
    return std::find(std::begin(kImeiItems), std::end(kImeiItems), item) != std::end(kImeiItems);
}

bool IsDue(const NvItemRecord& record, NvRestoreMode mode) {
    if (mode == NvRestoreMode::RfOnly && IsImeiItem(record.item)) {
        return false;
    }
    return record.status == NV_DONE_S;
}

// An item the modem calls inactive or read-only on the first write is done with; any other
// refusal gets three more writes, but in fast pacing none after a status that another write
// cannot change.
bool WriteItem(NvLine& nv, NvItemRecord& record) {
    if (nv.link.NvWrite(record.item, record.data, record.status)) {
        return true;
    }
    if (record.status == NV_NOTACTIVE_S || record.status == NV_READONLY_S) {
        return true;
    }
    if (nv.link.GetPacing().mode == PacingMode::Fast && NvStatusIsFinal(record.status)) {
        return false;
    }
    if (nv.link.NvWrite(record.item, record.data, record.status)) {
        return true;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        nv.clock.Sleep(kWriteRetryWaitMs);
        if (nv.link.NvWrite(record.item, record.data, record.status)) {
            return true;
        }
    }
    return false;
}

bool ReadBackup(NvLine& nv, const std::string& path, NvBackupRecords& records) {
    try {
        if (!nv.files.Read(path, records)) {
            nv.Log("NVM file for backup NV doesn't exist or destroyed");
            return false;
        }
        // What `nv check` calls no backup is not written into a modem either.
        const std::string problem = NvBackupFileProblem(path, records);
        if (problem.empty()) {
            return true;
        }
        nv.Log(problem);
    } catch (const FileException& error) {
        nv.ShowFileError(error);
        nv.Log(FormatText("fails to read data from file %s (%d)", error.FileName().c_str(),
                          static_cast<int>(error.Cause())));
    }
    return false;
}

}  // namespace

bool RestoreNvItems(NvLine& nv, const std::string& path, NvRestoreMode mode) {
    PrepareNvAccess(nv);
    const auto records = NewNvBackupRecords();
    if (!ReadBackup(nv, path, *records)) {
        return false;
    }
    if (nv.tally != nullptr) {
        nv.tally->writtenBack = 0;
    }
    SwitchModemMode(nv, [&] { return nv.link.SetOffline(); });
    int written = 0;
    for (size_t i = 0; i < records->size(); ++i) {
        nv.ShowRecordProgress(kProgressFrom, kProgressSpan, i);
        NvItemRecord& record = (*records)[i];
        if (EndsNvRecords(record)) {
            break;
        }
        if (!IsDue(record, mode)) {
            continue;
        }
        nv.Log(FormatText("Restore NV items ID = %d ...", record.item));
        const bool done = WriteItem(nv, record);
        // An item the modem refused as inactive or read-only is done with, not written.
        if (done && record.status == NV_DONE_S && nv.tally != nullptr) {
            nv.tally->writtenBack = ++written;
        }
        if (!done) {
            return false;
        }
    }
    SwitchModemMode(nv, [&] { return nv.link.SetOnline(); });
    return true;
}

}  // namespace varnholt
