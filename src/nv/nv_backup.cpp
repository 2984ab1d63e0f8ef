#include "nv/nv_backup.h"

#include <vector>

#include "link/format_text.h"
#include "link/nv_status.h"
#include "nv/nv_identity.h"
#include "nv/nv_item_list.h"
#include "nv/prepare_nv_access.h"

namespace varnholt {
namespace {

constexpr int kReadTries = 3;
constexpr uint32_t kReadRetryWaitMs = 100;
constexpr int kProgressFrom = 10;
constexpr int kProgressSpan = 20;
// How many runs of missed items a failure text names.
constexpr size_t kNamedRuns = 12;

// Once the port is gone, further tries only wait for nothing; in fast pacing so they do after
// a status that another read cannot change.
void ReadItem(NvLine& nv, NvItemRecord& record) {
    const bool fast = nv.link.GetPacing().mode == PacingMode::Fast;
    for (int attempt = 0; attempt < kReadTries; ++attempt) {
        if (nv.link.NvRead(record.item, record.data, record.status) || nv.link.PortGone() ||
            (fast && NvStatusIsFinal(record.status))) {
            return;
        }
        nv.clock.Sleep(kReadRetryWaitMs);
    }
}

// The items from `from` on were never asked for: they got no answer either.
void MarkUnread(NvBackupRecords& records, size_t from) {
    for (size_t i = from; i < records.size() && !EndsNvRecords(records[i]); ++i) {
        records[i].status = NV_RWOPFAILED_S;
    }
}

// Items that got no valid answer at all; an NV status is an answer.
std::vector<uint16_t> MissedItems(const NvBackupRecords& records) {
    std::vector<uint16_t> missed;
    for (size_t i = 0; i < records.size() && !EndsNvRecords(records[i]); ++i) {
        if (records[i].status == NV_RWOPFAILED_S) {
            missed.push_back(records[i].item);
        }
    }
    return missed;
}

// "2552, 2585-2586": runs of consecutive ids as ranges, the first few runs only.
std::string ItemsText(const std::vector<uint16_t>& items) {
    std::string text;
    size_t runs = 0;
    for (size_t first = 0; first < items.size(); ++runs) {
        size_t last = first;
        while (last + 1 < items.size() && items[last + 1] == items[last] + 1) {
            ++last;
        }
        if (runs == kNamedRuns) {
            return text + ", ...";
        }
        text += (text.empty() ? "" : ", ") + std::to_string(items[first]);
        if (last > first) {
            text += "-" + std::to_string(items[last]);
        }
        first = last + 1;
    }
    return text;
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

// Items the modem reads as not active while its earlier backup holds them: a modem whose NV items
// an upgrade erased and did not get to restore (a process killed, a power cut). When that backup
// is this modem's, the items are kept from it, so that a new backup does not replace the only
// copy of them with nothing.
void KeepErasedItems(NvLine& nv, const std::string& path, NvBackupRecords& records) {
    const auto earlier = NewNvBackupRecords();
    try {
        if (!nv.files.Read(path, *earlier)) {
            return;
        }
    } catch (const FileException&) {
        return;
    }
    std::vector<size_t> erased;
    for (size_t i = 0; i < records.size() && !EndsNvRecords(records[i]); ++i) {
        const NvItemRecord& before = (*earlier)[i];
        if (records[i].status == NV_NOTACTIVE_S && before.item == records[i].item &&
            before.status == NV_DONE_S) {
            erased.push_back(i);
        }
    }
    if (erased.empty() ||
        !IdentitiesMatch(IdentityOfRecords(*earlier), ReadModemIdentity(nv.link))) {
        return;
    }
    std::vector<uint16_t> kept;
    for (size_t i : erased) {
        records[i] = (*earlier)[i];
        kept.push_back(records[i].item);
    }
    if (nv.tally != nullptr) {
        nv.tally->kept = static_cast<int>(kept.size());
    }
    nv.Log(
        FormatText("%d NV items read as not active that the earlier backup of this modem (%s) "
                   "holds: %s; their data is kept from it",
                   static_cast<int>(kept.size()),
                   DescribeIdentity(IdentityOfRecords(*earlier)).c_str(), ItemsText(kept).c_str()));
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
    std::string missReason;  // why the last item without an answer got none
    for (size_t i = 0; i < records->size(); ++i) {
        nv.ShowRecordProgress(kProgressFrom, kProgressSpan, i);
        NvItemRecord& record = (*records)[i];
        if (EndsNvRecords(record)) {
            break;
        }
        ReadItem(nv, record);
        nv.Log(FormatText("Backup NV ID = %d", record.item));
        if (record.status != NV_RWOPFAILED_S) {
            continue;
        }
        missReason = nv.link.LastError();
        if (nv.link.PortGone()) {
            MarkUnread(*records, i + 1);
            break;
        }
    }
    // A file without a single item would pass for a backup, and the flash would then erase the
    // only copy of the modem's calibration.
    if (!AnyItemRead(*records)) {
        failure = FormatText(
            "No NV item could be read from the modem, the NV backup file was not written: %s",
            nv.link.LastError().c_str());
        return false;
    }
    // The restore skips every record without data: an upgrade on such a backup loses the items.
    const std::vector<uint16_t> missed = MissedItems(*records);
    if (!missed.empty()) {
        std::string kept;
        try {
            kept = "this backup was kept as " + nv.files.KeepIncomplete(path, *records);
        } catch (const FileException& error) {
            kept =
                "this backup could not be kept: " + FileErrorText(error.Cause(), error.FileName());
        }
        failure = FormatText(
            "NV backup incomplete, %d items got no valid answer from the modem: %s; the NV backup "
            "file was left as it was and %s, Since %s",
            static_cast<int>(missed.size()), ItemsText(missed).c_str(), kept.c_str(),
            missReason.c_str());
        return false;
    }
    if (nv.tally != nullptr) {
        nv.tally->kept = 0;
    }
    KeepErasedItems(nv, path, *records);
    try {
        nv.files.Write(path, *records);
    } catch (const FileException& error) {
        ReportFileError(nv, error, failure);
        return false;
    }
    return true;
}

}  // namespace varnholt
