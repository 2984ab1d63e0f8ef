#include "platform/system_shared_file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace varnholt {
namespace {

std::error_code LastErrno() {
    return {errno, std::generic_category()};
}

// A folder is flushed like a file: opened for reading, which fsync accepts.
std::error_code Sync(const std::filesystem::path& path, int flags) {
    const int fd = open(path.c_str(), flags | O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return LastErrno();
    const std::error_code code = fsync(fd) == 0 ? std::error_code{} : LastErrno();
    close(fd);
    return code;
}

}  // namespace

std::optional<uint64_t> SystemSharedFileAccess::LengthDenyingWriters(const std::string& utf8Path) {
    const int fd = open(utf8Path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    const bool readable = fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
    close(fd);
    // Windows cannot open a folder as a file; keep both platforms alike.
    if (!readable)
        return std::nullopt;
    return static_cast<uint64_t>(info.st_size);
}

std::error_code SystemSharedFileAccess::FlushToDisk(const std::filesystem::path& file) {
    return Sync(file, 0);
}

// The rename lives in the folder's entries until the folder itself is flushed.
std::error_code SystemSharedFileAccess::ReplaceDurably(const std::filesystem::path& from,
                                                       const std::filesystem::path& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0)
        return LastErrno();
    const std::filesystem::path folder = to.has_parent_path() ? to.parent_path() : ".";
    return Sync(folder, O_DIRECTORY);
}

}  // namespace varnholt
