#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "nv/dated_copy_limit.h"
#include "nv/nv_item_record.h"
#include "platform/bounded_read.h"
#include "platform/local_time.h"
#include "platform/new_file.h"

namespace varnholt {

// The file image of the records: little-endian, no header, nothing to validate but the length.
std::vector<uint8_t> EncodeNvBackupRecords(const NvBackupRecords& records);
// Takes kNvBackupFileSize bytes.
void DecodeNvBackupRecords(const uint8_t* bytes, NvBackupRecords& records);

// The file's bytes when it is a regular file of at most the length of a backup file.
FileRead ReadNvBackupFile(const std::filesystem::path& path);

// "<directory>/Channel<line + 1>.nvm".
std::string NvBackupFilePath(const std::string& directory, int line);
// Where an earlier backup is kept when a new one replaces it.
// The modem's part is its IMEI or ESN (IdentityNamePart), so that a folder of copies says whose
// each is: "Channel1-356938035643809-20081227-140503.nvm"; without one it is left out.
std::filesystem::path KeptBackupPath(const std::filesystem::path& path, const std::string& modem,
                                     const LocalTime& time);

// Reads and writes NV backup files. Errors are thrown as FileException naming the file the caller
// gave. A backup is never lost: a new one is complete and flushed to the disk before it replaces
// the old, and the old is kept under a dated name first, the same way. That name and the copy's
// file time are those of the old backup, when it was taken, not when it was replaced. Of those
// dated copies the newest `keptCopies` stay; older ones go as each new one is made.
class NvBackupFileStore {
  public:
    explicit NvBackupFileStore(LocalTimeSource& localTime,
                               int keptCopies = KeptNvCopiesFromEnvironment())
        : localTime_(localTime), keptCopies_(keptCopies) {}
    virtual ~NvBackupFileStore() = default;

    // False when the file's length is not that of a backup file; records are then unchanged.
    bool Read(const std::string& path, NvBackupRecords& records);
    void Write(const std::string& path, const NvBackupRecords& records);
    // A name beside the backup for a copy of the given modem's items, dated now, that no file
    // has yet.
    std::filesystem::path DatedCopyPath(const std::filesystem::path& path,
                                        const std::string& modem);
    // Throws where Write would fail to create its files; touches no existing file.
    void CheckWritable(const std::string& path);
    // Keeps a backup that must not replace the file at `path` (items are missing from it) beside
    // it under a dated name marked incomplete, for inspection; returns that name. The file at
    // `path` is not touched.
    std::string KeepIncomplete(const std::string& path, const NvBackupRecords& records);

  protected:
    // Writes all bytes into a file being created for `target`.
    virtual void Fill(NewFile& file, const std::filesystem::path& target,
                      const std::vector<uint8_t>& bytes);
    // Flushes the file and puts it in place under `target`.
    virtual void Commit(NewFile& file, const std::filesystem::path& target);

  private:
    // The file's time is set to `written` when given.
    void WriteWhole(const std::filesystem::path& target, const std::vector<uint8_t>& bytes,
                    std::optional<std::filesystem::file_time_type> written = std::nullopt);
    void KeepEarlierBackup(const std::filesystem::path& path);

    LocalTimeSource& localTime_;
    const int keptCopies_;
};

}  // namespace varnholt
