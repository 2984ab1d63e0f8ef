#include "nv/nv_backup_contents.h"

#include <array>
#include <filesystem>
#include <system_error>

#include "link/nv_status.h"
#include "nv/file_error.h"
#include "platform/utf8_path.h"

namespace fs = std::filesystem;

namespace varnholt {
namespace {

bool IsModemStatus(uint16_t status) {
    return status <= NV_NOTALLOC_S || status == NV_RWOPFAILED_S;
}

bool IsZero(const NvData& data) {
    for (uint8_t byte : data) {
        if (byte != 0) {
            return false;
        }
    }
    return true;
}

// The restore takes any content; these tell a backup from other bytes of the same length, as
// the writer never leaves a status no modem gives, nor a dirty end marker.
std::string ImplausibleContent(const InspectedNvFile& file) {
    const NvBackupRecords& records = *file.records;
    for (size_t i = 0; i < file.WalkedCount(); ++i) {
        if (!IsModemStatus(records[i].status)) {
            return "record " + std::to_string(i) + " has status " +
                   std::to_string(records[i].status) + ", which no modem gives";
        }
    }
    if (std::optional<size_t> end = file.EndPosition()) {
        const NvItemRecord& marker = records[*end];
        if (marker.item != kNvEndMarkerId || marker.status != 0 || !IsZero(marker.data)) {
            return "record " + std::to_string(*end) + " ends the items but is no end marker";
        }
    }
    return "";
}

// Why the file is no NV backup file by its kind or length; empty when it may be one.
std::string ReadProblem(const fs::path& path, const std::string& pathText) {
    const FileRead read = ReadNvBackupFile(path);
    if (read.refusal == ReadRefusal::Unopened &&
        read.error == std::errc::no_such_file_or_directory) {
        return pathText + ": no such file";
    }
    if (read.refusal == ReadRefusal::NotRegular) {
        return pathText + ": " + read.kind + ", not an NV backup file";
    }
    if (read.refusal == ReadRefusal::TooLarge || (read && read.bytes.size() != kNvBackupFileSize)) {
        return pathText + ": " + std::to_string(read.size) +
               " bytes, not an NV backup file (those have " + std::to_string(kNvBackupFileSize) +
               ")";
    }
    if (!read) {
        return pathText + ": cannot be read: " + read.Reason(kNvBackupFileSize);
    }
    return "";
}

}  // namespace

std::optional<size_t> InspectedNvFile::EndPosition() const {
    for (size_t i = 0; i < records->size(); ++i) {
        if (EndsNvRecords((*records)[i])) {
            return i;
        }
    }
    return std::nullopt;
}

size_t InspectedNvFile::WalkedCount() const {
    return EndPosition().value_or(records->size());
}

InspectedNvFile InspectNvFile(NvBackupFileStore& store, const std::string& pathText) {
    InspectedNvFile file;
    file.path = pathText;
    const fs::path path = PathFromUtf8(pathText);
    file.problem = ReadProblem(path, pathText);
    if (!file.problem.empty()) {
        return file;
    }
    auto records = std::make_unique<NvBackupRecords>();
    try {
        if (!store.Read(pathText, *records)) {
            file.problem = pathText + ": changed while it was read";
            return file;
        }
    } catch (const FileException& error) {
        file.problem = pathText + ": cannot be read (file error " +
                       std::to_string(static_cast<int>(error.Cause())) + ")";
        return file;
    }
    file.length = kNvBackupFileSize;
    file.records = std::move(records);
    const std::string implausible = ImplausibleContent(file);
    if (!implausible.empty()) {
        file.problem = pathText + ": not an NV backup file: " + implausible;
        file.records.reset();
    }
    return file;
}

NvRecordCounts CountRecords(const InspectedNvFile& file) {
    NvRecordCounts counts;
    for (size_t i = 0; i < file.WalkedCount(); ++i) {
        const uint16_t status = (*file.records)[i].status;
        if (status == NV_DONE_S) {
            ++counts.read;
        } else if (status == NV_NOTACTIVE_S) {
            ++counts.inactive;
        } else {
            ++counts.failed;
        }
    }
    return counts;
}

std::string NvStatusName(uint16_t status) {
    static constexpr std::array<const char*, 11> kNames = {
        "done",          "busy",      "bad command", "full",      "failed",        "inactive",
        "bad parameter", "read-only", "bad target",  "no memory", "not allocated",
    };
    if (status < kNames.size()) {
        return kNames[status];
    }
    if (status == NV_RWOPFAILED_S) {
        return "no answer";
    }
    return "status " + std::to_string(status);
}

std::string NvDataHex(const NvData& data, bool whole) {
    size_t used = data.size();
    if (!whole) {
        while (used > 0 && data[used - 1] == 0) {
            --used;
        }
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (size_t i = 0; i < used; ++i) {
        hex += kDigits[data[i] >> 4];
        hex += kDigits[data[i] & 0x0F];
    }
    return hex;
}

}  // namespace varnholt
