#include "imageset/folder_operations.h"

#include <filesystem>
#include <system_error>

#include "platform/new_file.h"
#include "platform/utf8_path.h"

namespace varnholt {
namespace {

bool IsSeparator(char c) {
    return c == '/' || c == static_cast<char>(std::filesystem::path::preferred_separator);
}

bool IsDriveRoot(const std::string& path) {
    return path.size() == 3 && path[1] == ':' && IsSeparator(path[2]);
}

}  // namespace

bool DirectoryExists(const std::string& path) {
    if (IsDriveRoot(path))
        return true;
    std::string name = path;
    // A lone separator is the root itself, not an empty name.
    if (name.size() > 1 && IsSeparator(name.back()))
        name.pop_back();
    std::error_code error;
    // The entry itself, not what a link points to: a dangling link is still a taken name.
    const std::filesystem::file_status status =
        std::filesystem::symlink_status(PathFromUtf8(name), error);
    return std::filesystem::exists(status);
}

bool EnsureDirectory(const std::string& path) {
    if (DirectoryExists(path))
        return true;
    const std::error_code error = CreateFolder(PathFromUtf8(path));
    // Another line may have created it in between, which is just as good.
    return !error || DirectoryExists(path);
}

}  // namespace varnholt
