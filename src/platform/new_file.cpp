#include "platform/new_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <random>

#include "platform/utf8_path.h"

namespace varnholt {

std::filesystem::path TemporaryNameFor(const std::filesystem::path& target) {
    // The system's random source: a name that nobody can tell in advance cannot be planted.
    std::random_device source;
    const uint64_t value = (static_cast<uint64_t>(source()) << 32) ^ source();
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(value));
    std::filesystem::path temporary = target;
    temporary += suffix;
    return temporary;
}

namespace {

bool IsTemporaryNameOf(const std::string& name, const std::string& target) {
    if (name == target + ".tmp") {
        return true;
    }
    constexpr size_t kDigits = 16;
    if (name.size() != target.size() + kDigits + 5 || !name.starts_with(target + ".") ||
        !name.ends_with(".tmp")) {
        return false;
    }
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(target.size() + 1),
                       name.end() - 4,
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

}  // namespace

void RemoveLeftoverTemporaries(const std::filesystem::path& target) {
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    const std::string name = Utf8FromPath(target.filename());
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::error_code ignored;
        const auto status = entry.symlink_status(ignored);
        if ((std::filesystem::is_regular_file(status) || std::filesystem::is_symlink(status)) &&
            IsTemporaryNameOf(Utf8FromPath(entry.path().filename()), name)) {
            std::filesystem::remove(entry.path(), ignored);
        }
    }
}

std::error_code WriteNewFile(const std::filesystem::path& target, std::span<const uint8_t> bytes,
                             FileReaders readers) {
    NewFile file(target, readers);
    if (std::error_code error = file.OpenError())
        return error;
    if (std::error_code error = file.Write(bytes))
        return error;
    return file.Commit();
}

std::error_code CreateFolders(const std::filesystem::path& folder) {
    std::filesystem::path level;
    for (const std::filesystem::path& part : folder) {
        level /= part;
        std::error_code ignored;
        if (part.empty() || level == level.root_path() ||
            std::filesystem::is_directory(level, ignored))
            continue;
        if (const std::error_code error = CreateFolder(level);
            error && error != std::errc::file_exists)
            return error;
    }
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error) && !error)
        error = std::make_error_code(std::errc::not_a_directory);
    return error;
}

}  // namespace varnholt
