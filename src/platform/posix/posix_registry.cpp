/*
 * Answers registry queries from .reg files, tried in the order given to the constructor. Both
 * public reads go through ReadValue, which parses a file anew and looks up the key, then the name.
 * Nothing is kept between calls, so two reads in a row may see different versions of a file.
 */
#include "platform/posix/posix_registry.h"

#include <fstream>
#include <iterator>
#include <utility>

#include "platform/posix/reg_file.h"

namespace varnholt {

PosixRegistry::PosixRegistry(std::vector<std::filesystem::path> files) : files_(std::move(files)) {}

template <typename T>
std::optional<T> PosixRegistry::ReadValue(const std::string& key, const std::string& name) {
    for (const std::filesystem::path& file : files_) {
        std::ifstream in(file, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
        const RegistryContents contents = ParseRegFile(text);
        const auto section = contents.find(key);
        if (section == contents.end()) {
            continue;
        }
        const auto value = section->second.find(name);
        // A value of the other type counts as absent: a string under this name in the first file
        // does not hide a number in the second.
        if (value != section->second.end() && std::holds_alternative<T>(value->second)) {
            return std::get<T>(value->second);
        }
    }
    return std::nullopt;
}

std::optional<uint32_t> PosixRegistry::ReadDword(const std::string& key, const std::string& name) {
    return ReadValue<uint32_t>(key, name);
}

std::optional<std::string> PosixRegistry::ReadString(const std::string& key,
                                                     const std::string& name) {
    return ReadValue<std::string>(key, name);
}

}  // namespace varnholt
