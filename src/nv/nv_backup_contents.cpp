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

constexpr char kLinkLoop[] = "a loop of symbolic links, nothing at its end";

bool IsZero(const NvData& data) {
    for (uint8_t byte : data) {
        if (byte != 0) {
            return false;
        }
    }
    return true;
}

std::optional<size_t> EndOf(const NvBackupRecords& records) {
    for (size_t i = 0; i < records.size(); ++i) {
        if (EndsNvRecords(records[i])) {
            return i;
        }
    }
    return std::nullopt;
}

// Why the file is no NV backup file by its kind or length; empty when it may be one.
std::string ReadProblem(const fs::path& path, const std::string& pathText) {
    const FileRead read = ReadNvBackupFile(path);
    if (read.refusal == ReadRefusal::Unopened &&
        read.error == std::errc::no_such_file_or_directory) {
        return pathText + ": no such file";
    }
    if (read.refusal == ReadRefusal::Unopened &&
        read.error == std::errc::too_many_symbolic_link_levels) {
        return pathText + ": " + kLinkLoop;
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

PathTarget FollowPath(const fs::path& path) {
    std::error_code code;
    const fs::file_type type = fs::status(path, code).type();
    if (code == std::errc::too_many_symbolic_link_levels) {
        return {type, kLinkLoop};
    }
    if (code && type != fs::file_type::not_found) {
        return {type, "cannot be read: " + code.message()};
    }
    return {type, ""};
}

std::optional<size_t> InspectedNvFile::EndPosition() const {
    return EndOf(*records);
}

// Any status may stand in a backup: the writer keeps whatever status the modem gave. A file of
// another item list may end at another id than 8000, but every writer leaves the end marker's
// data and status zero, which other bytes of the same length hardly ever are.
std::string NvBackupFileProblem(const std::string& path, const NvBackupRecords& records) {
    if (std::optional<size_t> end = EndOf(records)) {
        const NvItemRecord& marker = records[*end];
        if (marker.status != 0 || !IsZero(marker.data)) {
            return path + ": not an NV backup file: record " + std::to_string(*end) +
                   " ends the items but is no end marker";
        }
    }
    return "";
}

size_t InspectedNvFile::WalkedCount() const {
    // The position of the end is also the number of records in front of it: an end at position 5
    // leaves records 0 to 4. The records must be loaded.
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
    file.problem = NvBackupFileProblem(pathText, *records);
    if (file.problem.empty()) {
        file.records = std::move(records);
    }
    return file;
}

NvRecordCounts CountRecords(const InspectedNvFile& file) {
    NvRecordCounts counts;
    for (size_t i = 0, walked = file.WalkedCount(); i < walked; ++i) {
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
    // The status is itself the index, so the order of the names is bound to the status numbers 0
    // to 10. A number beyond them is shown as "no answer" or in digits.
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
        // Only zeros at the end are cut: 01 00 20 00 00 becomes "010020". Data of nothing but
        // zeros gives an empty text.
        while (used > 0 && data[used - 1] == 0) {
            --used;
        }
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (size_t i = 0; i < used; ++i) {
        // The high half of the byte comes first, so 0x2C is written as "2c".
        hex += kDigits[data[i] >> 4];
        hex += kDigits[data[i] & 0x0F];
    }
    return hex;
}

}  // namespace varnholt
