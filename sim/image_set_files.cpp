/*
 * Gives the bytes of a named image from the program's resources or, without them, from a folder,
 * and compares flashed bytes with them through the same lookup.
 */
#include "sim/image_set_files.h"

#include <fstream>
#include <iterator>

#include "imageset/image_set_table.h"

namespace varnholt::sim {

std::optional<std::vector<uint8_t>> ImageSetFiles::Read(std::string_view name) const {
    if (resources_) {
        for (const ImageSetEntry& entry : kFirmwareFiles) {
            if (entry.fileName == name) {
                auto bytes = resources_->Find(entry.resourceId);
                return bytes ? std::optional(std::vector<uint8_t>(bytes->begin(), bytes->end()))
                             : std::nullopt;
            }
        }
        // A name outside the table counts as absent; the folder is not tried.
        return std::nullopt;
    }
    // Without this test the name would be looked up in the working directory.
    if (folder_.empty()) {
        return std::nullopt;
    }
    // A char8_t path is read as UTF-8 whatever the locale.
    std::ifstream file(folder_ / std::filesystem::path(std::u8string(name.begin(), name.end())),
                       std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                               std::istreambuf_iterator<char>());
    if (file.bad()) {
        return std::nullopt;
    }
    return bytes;
}

std::optional<bool> ImageSetFiles::Matches(std::string_view name,
                                           const std::vector<uint8_t>& bytes) const {
    auto expected = Read(name);
    if (!expected) {
        return std::nullopt;
    }
    return *expected == bytes;
}

}  // namespace varnholt::sim
