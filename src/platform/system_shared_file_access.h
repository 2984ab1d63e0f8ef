#pragma once

#include "platform/shared_file_access.h"

namespace varnholt {

// The operating system's files: CreateFile share flags on Windows, open(2) on POSIX.
class SystemSharedFileAccess : public SharedFileAccess {
  public:
    std::optional<uint64_t> LengthDenyingWriters(const std::string& utf8Path) override;
};

}  // namespace varnholt
