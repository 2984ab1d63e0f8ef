/*
 * Answers registry queries from a list of .reg files, tried in the order the constructor received
 * them. ReadDword and ReadString differ only in the type they ask ReadValue for, and every query
 * parses the files afresh, so no result is kept between calls.
 */
#include "platform/posix/posix_registry.h"

#include <utility>

#include "platform/posix/reg_file.h"

namespace varnholt {

PosixRegistry::PosixRegistry(std::vector<std::filesystem::path> files) : files_(std::move(files)) {}

template <typename T>
std::optional<T> PosixRegistry::ReadValue(const std::string& key, const std::string& name) {
    for (const std::filesystem::path& file : files_) {
        // A file that cannot be read holds no value: the search goes on with the others.
        std::string unreadable;
        const RegistryContents contents =
            ReadRegFile(file, unreadable).value_or(RegistryContents{});
        const auto section = contents.find(key);
        if (section == contents.end()) {
            continue;
        }
        const auto value = section->second.find(name);
        // An entry of the other type does not end the search: a string under this name in the
        // first file still lets a dword in the second be found.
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
