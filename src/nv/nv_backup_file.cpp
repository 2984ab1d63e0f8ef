#include "nv/nv_backup_file.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <system_error>

#include "nv/file_error.h"
#include "nv/nv_identity.h"
#include "platform/bounded_read.h"
#include "platform/utf8_path.h"

namespace fs = std::filesystem;

namespace varnholt {
namespace {

// Byte offsets inside one record. Bytes 2 and 3 belong to no field: the encoder leaves them zero
// and the decoder skips them.
constexpr size_t kIdOffset = 0;
constexpr size_t kDataOffset = 4;
constexpr size_t kStatusOffset = 132;

void PutLe16(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

uint16_t GetLe16(const uint8_t* at) {
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

// A missing folder is a bad path rather than a missing file.
FileErrorCause CauseFor(const fs::path& path, const std::error_code& code) {
    FileErrorCause cause = FileErrorCauseOf(code);
    std::error_code ignored;
    if (cause == FileErrorCause::FileNotFound && path.has_parent_path() &&
        !fs::is_directory(path.parent_path(), ignored)) {
        cause = FileErrorCause::BadPath;
    }
    return cause == FileErrorCause::None ? FileErrorCause::Generic : cause;
}

[[noreturn]] void Throw(const fs::path& path, const std::error_code& code) {
    throw FileException(CauseFor(path, code), Utf8FromPath(path));
}

// The whole file when it has the length of a backup file, nothing when it has another length.
std::optional<std::vector<uint8_t>> ReadBackupBytes(const fs::path& path,
                                                    const std::string& pathText) {
    FileRead read = ReadNvBackupFile(path);
    switch (read.refusal) {
        case ReadRefusal::None:
            break;
        case ReadRefusal::TooLarge:
            return std::nullopt;
        case ReadRefusal::NotRegular:
            throw FileException(read.kind == "a folder" ? FileErrorCause::AccessDenied
                                                        : FileErrorCause::InvalidFile,
                                pathText);
        case ReadRefusal::Unopened:
            throw FileException(CauseFor(path, read.error), pathText);
        case ReadRefusal::Unread:
            throw FileException(FileErrorCause::HardIo, pathText);
    }
    if (read.bytes.size() != kNvBackupFileSize) {
        return std::nullopt;
    }
    return std::move(read.bytes);
}

// The name itself when no file has it yet, else the first free one with "-2", "-3", ... before
// the extension.
fs::path FreeName(const fs::path& name) {
    fs::path free = name;
    std::error_code code;
    for (int copy = 2; fs::exists(free, code); ++copy) {
        // Built from the original name in each round, so suffixes do not pile up: after "-2" comes
        // "-3", not "-2-3".
        free = name.parent_path() / name.stem();
        free += "-" + std::to_string(copy);
        free += name.extension();
    }
    return free;
}

std::string TwoDigits(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

}  // namespace

std::vector<uint8_t> EncodeNvBackupRecords(const NvBackupRecords& records) {
    std::vector<uint8_t> bytes(kNvBackupFileSize, 0);
    for (size_t i = 0; i < kNvRecordCount; ++i) {
        uint8_t* record = bytes.data() + i * kNvRecordSize;
        PutLe16(record + kIdOffset, records[i].item);
        std::copy(records[i].data.begin(), records[i].data.end(), record + kDataOffset);
        PutLe16(record + kStatusOffset, records[i].status);
    }
    return bytes;
}

void DecodeNvBackupRecords(const uint8_t* bytes, NvBackupRecords& records) {
    for (size_t i = 0; i < kNvRecordCount; ++i) {
        const uint8_t* record = bytes + i * kNvRecordSize;
        records[i].item = GetLe16(record + kIdOffset);
        std::copy(record + kDataOffset, record + kDataOffset + records[i].data.size(),
                  records[i].data.begin());
        records[i].status = GetLe16(record + kStatusOffset);
    }
}

std::string NvBackupFilePath(const std::string& directory, int line) {
    return JoinPath(directory, "Channel" + std::to_string(line + 1) + ".nvm");
}

FileRead ReadNvBackupFile(const fs::path& path) {
    return ReadBoundedFile(path, kNvBackupFileSize);
}

// The time runs from year to second with padded fields, so the copies of one modem sort by age as
// plain text. Channel1.nvm with an empty modem gives Channel1-20081227-140503.nvm.
fs::path KeptBackupPath(const fs::path& path, const std::string& modem, const LocalTime& time) {
    fs::path name = path.stem();
    if (!modem.empty()) {
        name += "-" + modem;
    }
    name += "-" + std::to_string(time.year) + TwoDigits(time.month) + TwoDigits(time.day) + "-" +
            TwoDigits(time.hour) + TwoDigits(time.minute) + TwoDigits(time.second);
    name += path.extension();
    return path.parent_path() / name;
}

bool NvBackupFileStore::Read(const std::string& pathText, NvBackupRecords& records) {
    const std::optional<std::vector<uint8_t>> bytes =
        ReadBackupBytes(PathFromUtf8(pathText), pathText);
    if (!bytes) {
        return false;
    }
    DecodeNvBackupRecords(bytes->data(), records);
    return true;
}

void NvBackupFileStore::Write(const std::string& pathText, const NvBackupRecords& records) {
    const fs::path path = PathFromUtf8(pathText);
    try {
        NewFile fresh(path, FileReaders::OwnerOnly);
        if (const std::error_code code = fresh.OpenError()) {
            Throw(path, code);
        }
        Fill(fresh, path, EncodeNvBackupRecords(records));
        KeepEarlierBackup(path);
        Commit(fresh, path);
        // A write of this file that a kill cut short left its temporary file behind.
        RemoveLeftoverTemporaries(path);
    } catch (const FileException& error) {
        throw FileException(error.Cause(), pathText);
    }
}

void NvBackupFileStore::CheckWritable(const std::string& pathText) {
    const fs::path path = PathFromUtf8(pathText);
    // Dropped uncommitted, the probe leaves nothing behind.
    if (const std::error_code code = NewFile(path, FileReaders::OwnerOnly).OpenError()) {
        throw FileException(CauseFor(path, code), pathText);
    }
    std::error_code code;
    const fs::file_status status = fs::status(path, code);
    // A folder cannot be replaced by the backup.
    if (fs::is_directory(status)) {
        throw FileException(FileErrorCause::AccessDenied, pathText);
    }
    // Only a regular file is opened: a FIFO planted at the name would hold the open forever.
    if (fs::is_regular_file(status)) {
        errno = 0;
        std::fstream existing(path, std::ios::binary | std::ios::in | std::ios::out);
        if (!existing) {
            throw FileException(CauseFor(path, std::error_code(errno, std::generic_category())),
                                pathText);
        }
    }
}

void NvBackupFileStore::Fill(NewFile& file, const fs::path& target,
                             const std::vector<uint8_t>& bytes) {
    if (const std::error_code code = file.Write(bytes)) {
        // Whatever the platform says, fewer bytes reached the file than were asked for.
        const FileErrorCause cause = FileErrorCauseOf(code);
        throw FileException(cause == FileErrorCause::HardIo ? cause : FileErrorCause::DiskFull,
                            Utf8FromPath(target));
    }
}

void NvBackupFileStore::Commit(NewFile& file, const fs::path& target) {
    if (const std::error_code code = file.Commit()) {
        Throw(target, code);
    }
}

void NvBackupFileStore::WriteWhole(const fs::path& target, const std::vector<uint8_t>& bytes,
                                   std::optional<fs::file_time_type> written) {
    NewFile file(target, FileReaders::OwnerOnly);
    if (const std::error_code code = file.OpenError()) {
        Throw(target, code);
    }
    Fill(file, target, bytes);
    Commit(file, target);
    if (written) {
        // Set once the file is in place: Windows refuses it on the temporary file, which the
        // write holds exclusively. Only the listing's order depends on it: a file system that
        // keeps no times is no fault.
        std::error_code ignored;
        fs::last_write_time(target, *written, ignored);
    }
}

fs::path NvBackupFileStore::DatedCopyPath(const fs::path& path, const std::string& modem) {
    return FreeName(KeptBackupPath(path, modem, localTime_.Now()));
}

void NvBackupFileStore::KeepEarlierBackup(const fs::path& path) {
    std::error_code code;
    if (!fs::is_regular_file(path, code)) {
        return;
    }
    const std::optional<std::vector<uint8_t>> earlier = ReadBackupBytes(path, Utf8FromPath(path));
    if (!earlier) {
        return;
    }
    auto records = std::make_unique<NvBackupRecords>();
    DecodeNvBackupRecords(earlier->data(), *records);
    const std::string modem = IdentityNamePart(IdentityOfRecords(*records));
    const fs::file_time_type written = fs::last_write_time(path, code);
    fs::path copy;
    if (code) {
        copy = DatedCopyPath(path, modem);
        WriteWhole(copy, *earlier);
    } else {
        const LocalTime taken =
            localTime_.At(std::chrono::time_point_cast<std::chrono::system_clock::duration>(
                std::chrono::file_clock::to_sys(written)));
        copy = FreeName(KeptBackupPath(path, modem, taken));
        WriteWhole(copy, *earlier, written);
    }
    RemoveSurplusDatedCopies(path, copy, keptCopies_);
}

std::string NvBackupFileStore::KeepIncomplete(const std::string& pathText,
                                              const NvBackupRecords& records) {
    const fs::path path = PathFromUtf8(pathText);
    fs::path dated =
        KeptBackupPath(path, IdentityNamePart(IdentityOfRecords(records)), localTime_.Now());
    dated.replace_extension();
    dated += "-incomplete";
    dated += path.extension();
    const fs::path kept = FreeName(dated);
    try {
        WriteWhole(kept, EncodeNvBackupRecords(records));
    } catch (const FileException& error) {
        throw FileException(error.Cause(), Utf8FromPath(kept));
    }
    return Utf8FromPath(kept);
}

}  // namespace varnholt
