#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "records/file_digest.h"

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
    const std::filesystem::path file = PathFromUtf8(path);
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(file, error)) ||
        std::filesystem::file_size(file, error) > kLargestHashedFile || error) {
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) {
        return std::nullopt;
    }
    return Sha256Hex(bytes);
}

}  // namespace varnholt
