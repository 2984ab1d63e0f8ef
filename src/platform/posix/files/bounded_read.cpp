#include "platform/bounded_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/posix/files/last_errno.h"

namespace varnholt {
namespace {

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    return "not a file";
}

// Reads up to `limit` bytes, stopping at the end of the file; `expected` is what the file's length
// promises, so that a small file never costs the whole bound.
std::error_code ReadUpTo(int fd, uint64_t expected, size_t limit, std::vector<uint8_t>& bytes) {
    size_t done = 0;
    bytes.resize(std::min<uint64_t>(limit, expected + 1));
    for (;;) {
        if (done == bytes.size()) {
            if (done == limit)
                break;
            bytes.resize(std::min(limit, done * 2));
        }
        const ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return LastErrno();
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
    }
    bytes.resize(done);
    return {};
}

FileRead ReadOpened(int fd, size_t maxBytes, Excess excess) {
    FileRead read;
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        read.refusal = ReadRefusal::Unread;
        read.error = LastErrno();
        return read;
    }
    if (!S_ISREG(info.st_mode)) {
        read.refusal = ReadRefusal::NotRegular;
        read.kind = KindOf(info.st_mode);
        return read;
    }
    read.size = static_cast<uint64_t>(info.st_size);
    if (read.size > maxBytes && excess == Excess::Refused) {
        read.refusal = ReadRefusal::TooLarge;
        return read;
    }
    // A regular file: reads from it may block as the disk is slow, which is the wait we want.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // One byte past the bound shows a file that grew since it was looked at.
    const size_t limit = excess == Excess::Refused ? maxBytes + 1 : maxBytes;
    if (const std::error_code error = ReadUpTo(fd, read.size, limit, read.bytes)) {
        read.refusal = ReadRefusal::Unread;
        read.error = error;
        read.bytes.clear();
    } else if (read.bytes.size() > maxBytes) {
        read.refusal = ReadRefusal::TooLarge;
        read.bytes.clear();
    }
    return read;
}

}  // namespace

FileRead ReadBoundedFile(const std::filesystem::path& path, size_t maxBytes, Links links,
                         Excess excess) {
    // Without O_NONBLOCK the open of a FIFO waits for a writer, which may never come.
    const int flags =
        O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (links == Links::Refused ? O_NOFOLLOW : 0);
    const int fd = open(path.c_str(), flags);
    if (fd < 0) {
        FileRead read;
        read.refusal = ReadRefusal::Unopened;
        read.error = LastErrno();
        // With O_NOFOLLOW a link at the name itself fails as a loop would.
        if (errno == ELOOP && links == Links::Refused) {
            read.refusal = ReadRefusal::NotRegular;
            read.kind = "a link";
        }
        return read;
    }
    FileRead read = ReadOpened(fd, maxBytes, excess);
    close(fd);
    return read;
}

}  // namespace varnholt
