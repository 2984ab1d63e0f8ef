#pragma once

#include <string>

namespace varnholt {

// Whether a file-system entry of exactly this name exists; an ordinary file counts too. One
// trailing separator is ignored, and a drive root such as "C:\" exists without a look at the disk.
bool DirectoryExists(const std::string& path);

// Creates the folder when it does not exist, one level only: a missing parent makes it fail.
// True when the folder exists afterwards.
bool EnsureDirectory(const std::string& path);

}  // namespace varnholt
