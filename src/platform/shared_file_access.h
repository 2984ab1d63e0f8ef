#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace varnholt {

// The file calls the standard library lacks: opening files with the share modes of the Windows
// file layer (POSIX has none: there a file that another program is writing opens all the same),
// and writes that a power cut cannot undo once they returned.
class SharedFileAccess {
  public:
    virtual ~SharedFileAccess() = default;
    // The length of a file opened for reading while writers are kept out; nothing when it cannot
    // be opened so (missing, a folder, or held open for writing by someone else).
    virtual std::optional<uint64_t> LengthDenyingWriters(const std::string& utf8Path) = 0;
    // Flushes what was written to a closed file to the disk.
    virtual std::error_code FlushToDisk(const std::filesystem::path& file) = 0;
    // Renames `from` to `to`, replacing any file of that name, and flushes the new name to the
    // disk.
    virtual std::error_code ReplaceDurably(const std::filesystem::path& from,
                                           const std::filesystem::path& to) = 0;
};

}  // namespace varnholt
