#pragma once

#include <string>

namespace varnholt {

// Creates an empty file that only its owner may read or write, never through a link; an existing
// file is left as it is. False with the system's reason when neither is there afterwards.
bool EnsureOwnerOnlyFile(const std::string& utf8Path, std::string& error);

}  // namespace varnholt
