#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace varnholt {

// Opening files with the share modes of the Windows file layer (POSIX has none: there a file that
// another program is writing opens all the same).
class SharedFileAccess {
  public:
    virtual ~SharedFileAccess() = default;
    // The length of a file opened for reading while writers are kept out; nothing when it cannot
    // be opened so (missing, a folder, or held open for writing by someone else).
    virtual std::optional<uint64_t> LengthDenyingWriters(const std::string& utf8Path) = 0;
};

}  // namespace varnholt
