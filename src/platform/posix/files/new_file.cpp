#include "platform/new_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/posix/files/last_errno.h"

namespace varnholt {
namespace {

// A name that is taken is tried again under another: only a planted or left-over file can hold
// one, and it is never opened.
constexpr int kNameAttempts = 8;

std::error_code SyncFolderOf(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return LastErrno();
    const std::error_code code = fsync(fd) == 0 ? std::error_code{} : LastErrno();
    close(fd);
    return code;
}

}  // namespace

NewFile::NewFile(std::filesystem::path target, FileReaders readers) : target_(std::move(target)) {
    // Nobody but the owner writes what the program creates, whatever the umask; the umask may
    // narrow the mode further, never widen it.
    const mode_t mode = readers == FileReaders::OwnerOnly ? 0600 : 0644;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        temporary_ = TemporaryNameFor(target_);
        const int fd = open(temporary_.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
        if (fd >= 0) {
            handle_ = fd;
            openError_.clear();
            return;
        }
        openError_ = LastErrno();
        if (errno != EEXIST)
            break;
    }
    temporary_.clear();
}

NewFile::~NewFile() {
    Discard();
}

void NewFile::Discard() {
    if (handle_ >= 0)
        close(static_cast<int>(handle_));
    handle_ = -1;
    if (!temporary_.empty())
        unlink(temporary_.c_str());
    temporary_.clear();
}

std::error_code NewFile::Write(std::span<const uint8_t> bytes) {
    if (handle_ < 0)
        return openError_ ? openError_ : std::make_error_code(std::errc::bad_file_descriptor);
    while (!bytes.empty()) {
        const ssize_t written = write(static_cast<int>(handle_), bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written < 0 ? LastErrno() : std::make_error_code(std::errc::no_space_on_device);
        bytes = bytes.subspan(static_cast<size_t>(written));
    }
    return {};
}

std::error_code NewFile::Commit() {
    if (handle_ < 0)
        return openError_ ? openError_ : std::make_error_code(std::errc::bad_file_descriptor);
    const int fd = static_cast<int>(handle_);
    handle_ = -1;
    // Some file systems report a full disk only when the data is flushed or the file closed.
    std::error_code error = fsync(fd) == 0 ? std::error_code{} : LastErrno();
    if (close(fd) != 0 && !error)
        error = LastErrno();
    if (!error && std::rename(temporary_.c_str(), target_.c_str()) != 0)
        error = LastErrno();
    if (error) {
        Discard();
        return error;
    }
    temporary_.clear();
    // The rename lives in the folder's entries until the folder itself is flushed.
    return SyncFolderOf(target_);
}

std::error_code CreateFolder(const std::filesystem::path& folder) {
    return mkdir(folder.c_str(), 0700) == 0 ? std::error_code{} : LastErrno();
}

}  // namespace varnholt
