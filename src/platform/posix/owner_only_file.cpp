/*
 * Makes sure that a file exists at the path, creating it empty with mode 0600 when the name is
 * free; a name already taken counts as success, and error is set only on failure.
 */
#include "platform/owner_only_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace varnholt {

bool EnsureOwnerOnlyFile(const std::string& utf8Path, std::string& error) {
    // O_EXCL makes the test for an existing name and the creation one step, so a file already
    // there is neither opened nor changed.
    const int fd = open(utf8Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        S_IRUSR | S_IWUSR);
    if (fd >= 0) {
        close(fd);
        return true;
    }
    if (errno == EEXIST) {
        return true;
    }
    error = std::strerror(errno);
    return false;
}

}  // namespace varnholt
