#include "nv/nv_backup.h"

#include "link/format_text.h"
#include "nv/nv_item_list.h"
#include "nv/prepare_nv_access.h"

namespace varnholt {
namespace {

constexpr int kReadTries = 3;
constexpr uint32_t kReadRetryWaitMs = 100;
constexpr int kProgressFrom = 10;
constexpr int kProgressSpan = 20;

void ReadItem(NvLine& nv, NvItemRecord& record) {
    for (int attempt = 0; attempt < kReadTries; ++attempt) {
        if (nv.link.NvRead(record.item, record.data, record.status)) {
            return;
        }
        nv.clock.Sleep(kReadRetryWaitMs);
    }
}

bool AnyItemRead(const NvBackupRecords& records) {
    for (const NvItemRecord& record : records) {
        if (EndsNvRecords(record)) {
            return false;
        }
        if (record.status == NV_DONE_S) {
            return true;
        }
    }
    return false;
}

// Shown in a box and logged with the file's cause; the failure text names the file.
void ReportFileError(NvLine& nv, const FileException& error, std::string& failure) {
    nv.ShowFileError(error);
    nv.Log(FormatText("线路 %d 失败,保存数据到 %s (%d)", nv.line + 1, error.FileName().c_str(),
                      static_cast<int>(error.Cause())));
    failure = FileErrorText(error.Cause(), error.FileName());
}

}  // namespace

bool BackupNvItems(NvLine& nv, const std::string& path, std::string& failure) {
    // A folder that cannot take the file is known before the minute of reads, not after.
    try {
        nv.files.CheckWritable(path);
    } catch (const FileException& error) {
        ReportFileError(nv, error, failure);
        return false;
    }
    PrepareNvAccess(nv);
    const auto records = NewNvBackupRecords();
    for (size_t i = 0; i < records->size(); ++i) {
        nv.ShowRecordProgress(kProgressFrom, kProgressSpan, i);
        NvItemRecord& record = (*records)[i];
        if (EndsNvRecords(record)) {
            break;
        }
        ReadItem(nv, record);
        nv.Log(FormatText("Backup NV ID = %d", record.item));
    }
    // A file without a single item would pass for a backup, and the flash would then erase the
    // only copy of the modem's calibration.
    if (!AnyItemRead(*records)) {
        failure = FormatText(
            "No NV item could be read from the modem, the NV backup file was not written: %s",
            nv.link.LastError().c_str());
        nv.Log(failure);
        return false;
    }
    try {
        nv.files.Write(path, *records);
    } catch (const FileException& error) {
        ReportFileError(nv, error, failure);
        return false;
    }
    return true;
}

}  // namespace varnholt
