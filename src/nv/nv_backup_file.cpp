/*
 * Turns NV records into a file image of fixed length and back, and replaces a backup file without
 * exposing a half-written one. New bytes go to a ".tmp" name beside the target, are flushed to the
 * disk and then take over the final name; the backup that stood there is first copied to a dated
 * name in the same way. Private helpers throw FileException with the path they worked on, and the
 * public writing methods exchange it for the name their caller should see.
 */
#include "nv/nv_backup_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <system_error>

#include "nv/file_error.h"
#include "nv/nv_identity.h"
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

// The suffix is appended, not swapped for the extension: Channel1.nvm gives Channel1.nvm.tmp.
// Staying in the target's folder keeps the later replacement within one volume.
fs::path TemporaryPath(const fs::path& path) {
    fs::path temporary = path;
    temporary += ".tmp";
    return temporary;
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

// errno is what the standard streams leave behind when they fail.
std::error_code LastErrno() {
    // Meaningful only if errno was set to 0 before the stream was used; otherwise an older failure
    // could be reported.
    return std::error_code(errno, std::generic_category());
}

[[noreturn]] void Throw(const fs::path& path, const std::error_code& code) {
    throw FileException(CauseFor(path, code), Utf8FromPath(path));
}

void RemoveQuietly(const fs::path& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

// The whole file when it has the length of a backup file, nothing when it has another length.
std::optional<std::vector<uint8_t>> ReadBackupBytes(const fs::path& path,
                                                    const std::string& pathText) {
    std::error_code code;
    // Opening a directory as a stream succeeds on some platforms, so it is refused before the
    // open.
    if (fs::is_directory(path, code)) {
        throw FileException(FileErrorCause::AccessDenied, pathText);
    }
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw FileException(CauseFor(path, LastErrno()), pathText);
    }
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    // A failed tellg gives -1. The test must come before the unsigned cast, which would turn it
    // into a huge length and hide the error as a wrong size.
    if (length < 0) {
        throw FileException(FileErrorCause::BadSeek, pathText);
    }
    if (static_cast<uint64_t>(length) != kNvBackupFileSize) {
        return std::nullopt;
    }
    in.seekg(0);
    std::vector<uint8_t> bytes(kNvBackupFileSize);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The file can shrink after its length was taken, so the count actually read decides.
    if (in.gcount() != static_cast<std::streamsize>(bytes.size())) {
        throw FileException(in.bad() ? FileErrorCause::HardIo : FileErrorCause::EndOfFile,
                            pathText);
    }
    return bytes;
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

// The order protects the old backup: the new image is on the disk under its temporary name before
// the old file is copied, and the copy is complete before the name is taken over. A failure in the
// first two steps leaves the old file in place.
void NvBackupFileStore::Write(const std::string& pathText, const NvBackupRecords& records) {
    const fs::path path = PathFromUtf8(pathText);
    const fs::path temporary = TemporaryPath(path);
    try {
        WriteFlushed(temporary, EncodeNvBackupRecords(records));
        KeepEarlierBackup(path);
        Replace(temporary, path);
    } catch (const FileException& error) {
        RemoveQuietly(temporary);
        throw FileException(error.Cause(), pathText);
    }
}

void NvBackupFileStore::CheckWritable(const std::string& pathText) {
    const fs::path path = PathFromUtf8(pathText);
    const fs::path temporary = TemporaryPath(path);
    try {
        // An empty file is enough to learn whether the folder accepts a new one; it does not test
        // for free space.
        WriteNewFile(temporary, {});
    } catch (const FileException& error) {
        RemoveQuietly(temporary);
        throw FileException(error.Cause(), pathText);
    }
    RemoveQuietly(temporary);
    std::error_code code;
    if (fs::exists(path, code)) {
        errno = 0;
        // Opened without truncation, so the backup keeps its contents. This mode does not create a
        // missing file, hence the test for existence first.
        std::fstream existing(path, std::ios::binary | std::ios::in | std::ios::out);
        if (!existing) {
            throw FileException(CauseFor(path, LastErrno()), pathText);
        }
    }
}

void NvBackupFileStore::WriteNewFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        Throw(path, LastErrno());
    }
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // The stream buffers, so a failed write may first show at the flush or the close; the state is
    // therefore tested once, after both.
    out.flush();
    out.close();
    if (out.fail()) {
        // Whatever the platform says, fewer bytes reached the file than were asked for.
        const std::error_code code = LastErrno();
        const FileErrorCause cause = FileErrorCauseOf(code);
        throw FileException(cause == FileErrorCause::HardIo ? cause : FileErrorCause::DiskFull,
                            Utf8FromPath(path));
    }
}

void NvBackupFileStore::WriteFlushed(const fs::path& path, const std::vector<uint8_t>& bytes) {
    WriteNewFile(path, bytes);
    // Closing hands the bytes to the system, which may still hold them in memory. Without this
    // flush the new name could survive a power cut while the contents do not.
    if (const std::error_code code = files_.FlushToDisk(path)) {
        Throw(path, code);
    }
}

void NvBackupFileStore::Replace(const fs::path& from, const fs::path& to) {
    if (const std::error_code code = files_.ReplaceDurably(from, to)) {
        Throw(to, code);
    }
}

fs::path NvBackupFileStore::DatedCopyPath(const fs::path& path, const std::string& modem) {
    return FreeName(KeptBackupPath(path, modem, localTime_.Now()));
}

// When there is no regular file, or one of another length, there is no backup to keep and the
// write goes on; a read error stops it.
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
    // The name carries the identity found in the old file, not that of the records being written.
    // The raw bytes are copied rather than encoded again, which also preserves bytes the decoder
    // skips.
    WriteDatedCopy(DatedCopyPath(path, IdentityNamePart(IdentityOfRecords(*records))), *earlier);
}

std::string NvBackupFileStore::KeepIncomplete(const std::string& pathText,
                                              const NvBackupRecords& records) {
    const fs::path path = PathFromUtf8(pathText);
    fs::path dated =
        KeptBackupPath(path, IdentityNamePart(IdentityOfRecords(records)), localTime_.Now());
    // The extension comes off so that the mark lands before it: Channel1-20081227-140503.nvm
    // becomes Channel1-20081227-140503-incomplete.nvm. If that name is taken, FreeName puts "-2"
    // behind the mark.
    dated.replace_extension();
    dated += "-incomplete";
    dated += path.extension();
    const fs::path kept = FreeName(dated);
    try {
        WriteDatedCopy(kept, EncodeNvBackupRecords(records));
    } catch (const FileException& error) {
        throw FileException(error.Cause(), Utf8FromPath(kept));
    }
    return Utf8FromPath(kept);
}

// Through a temporary name, so that a dated name always holds a whole backup.
void NvBackupFileStore::WriteDatedCopy(const fs::path& kept, const std::vector<uint8_t>& bytes) {
    const fs::path temporary = TemporaryPath(kept);
    try {
        WriteFlushed(temporary, bytes);
        Replace(temporary, kept);
    } catch (const FileException&) {
        RemoveQuietly(temporary);
        throw;
    }
}

}  // namespace varnholt
