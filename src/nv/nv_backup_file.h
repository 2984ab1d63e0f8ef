#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "nv/nv_item_record.h"
#include "platform/local_time.h"
#include "platform/shared_file_access.h"

namespace varnholt {

// The file image of the records: little-endian, no header, nothing to validate but the length.
std::vector<uint8_t> EncodeNvBackupRecords(const NvBackupRecords& records);
// Takes kNvBackupFileSize bytes.
void DecodeNvBackupRecords(const uint8_t* bytes, NvBackupRecords& records);

// "<directory>/Channel<line + 1>.nvm".
std::string NvBackupFilePath(const std::string& directory, int line);
// Where an earlier backup is kept when a new one replaces it.
// The modem's part is its IMEI or ESN (IdentityNamePart), so that a folder of copies says whose
// each is: "Channel1-356938035643809-20081227-140503.nvm"; without one it is left out.
std::filesystem::path KeptBackupPath(const std::filesystem::path& path, const std::string& modem,
                                     const LocalTime& time);

// Reads and writes NV backup files. Errors are thrown as FileException naming the file the caller
// gave. A backup is never lost: a new one is complete and flushed to the disk before it replaces
// the old, and the old is kept under a dated name first, the same way.
class NvBackupFileStore {
  public:
    NvBackupFileStore(LocalTimeSource& localTime, SharedFileAccess& files)
        : localTime_(localTime), files_(files) {}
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
    // Creates the file (truncating one left by an interrupted write) and writes all bytes.
    virtual void WriteNewFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

  private:
    void WriteFlushed(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
    void Replace(const std::filesystem::path& from, const std::filesystem::path& to);
    void KeepEarlierBackup(const std::filesystem::path& path);
    void WriteDatedCopy(const std::filesystem::path& kept, const std::vector<uint8_t>& bytes);

    LocalTimeSource& localTime_;
    SharedFileAccess& files_;
};

}  // namespace varnholt
