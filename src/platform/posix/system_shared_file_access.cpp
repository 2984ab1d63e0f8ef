#include "platform/system_shared_file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varnholt {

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

}  // namespace varnholt
