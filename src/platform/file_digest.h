#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace varnholt {

// The SHA-256 of the bytes in lower-case hex, as sha256sum prints it.
std::string Sha256Hex(const std::vector<uint8_t>& bytes);
// Of a regular file's contents; nothing when it cannot be read.
std::optional<std::string> Sha256OfFile(const std::string& path);

}  // namespace varnholt
