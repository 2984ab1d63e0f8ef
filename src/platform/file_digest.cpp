#include "platform/file_digest.h"

#include <cstdio>

#include "platform/bounded_read.h"
#include "platform/sha256.h"
#include "platform/utf8_path.h"

namespace varnholt {

// Bigger than any file the program hashes: an image set file, an NV backup.
constexpr std::uintmax_t kLargestHashedFile = 64u << 20;

std::string Sha256Hex(const std::vector<uint8_t>& bytes) {
    std::string hex;
    for (uint8_t byte : Sha256Digest(bytes)) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", byte);
        hex += pair;
    }
    return hex;
}

std::optional<std::string> Sha256OfFile(const std::string& path) {
    // The program's own files: a link or anything but a regular file at their names is not one.
    const FileRead read = ReadBoundedFile(PathFromUtf8(path), kLargestHashedFile, Links::Refused);
    if (!read) {
        return std::nullopt;
    }
    return Sha256Hex(read.bytes);
}

}  // namespace varnholt
