/*
 * Lets one instance at a time hold a name, by taking a lock on a file in each configured folder
 * without waiting. Claim gathers the locked descriptors and hands them to a LockFileToken, which
 * keeps the locks until it is destroyed. When one folder fails, the locks already taken are
 * released and the result is null.
 */
#include "platform/posix/posix_single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/new_file.h"

namespace varnholt {

namespace {

// Owns the descriptors. The lock belongs to the open file and not to the name on disk, so closing
// releases it and the lock file can stay behind.
class LockFileToken : public InstanceToken {
  public:
    explicit LockFileToken(std::vector<int> fds) : fds_(std::move(fds)) {}
    ~LockFileToken() override {
        for (int fd : fds_) {
            close(fd);
        }
    }

  private:
    std::vector<int> fds_;
};

// The name may hold characters that are awkward in file names; keep letters, digits and a few.
std::string LockFileName(const std::string& name) {
    // Each replaced character becomes one underscore: "app v1.2" gives "app_v1_2.lock", the same
    // file as for "app_v1_2".
    std::string file = name;
    std::replace_if(
        file.begin(), file.end(),
        [](char c) {
            return !(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-');
        },
        '_');
    return file + ".lock";
}

}  // namespace

PosixSingleInstance::PosixSingleInstance(std::vector<std::filesystem::path> folders)
    : folders_(std::move(folders)) {}

std::unique_ptr<InstanceToken> PosixSingleInstance::Claim(const std::string& name,
                                                          std::string& failure) {
    std::vector<int> held;
    // The descriptor passed in is not in held yet, or is negative when the open failed, so it is
    // closed here; the temporary token closes those of the earlier folders.
    auto refuse = [&](int fd) -> std::unique_ptr<InstanceToken> {
        if (fd >= 0) {
            close(fd);
        }
        LockFileToken releasesTheOthers(std::move(held));
        return nullptr;
    };
    for (const std::filesystem::path& folder : folders_) {
        const std::string path = (folder / LockFileName(name)).string();
        // A folder that could not be created shows up as a failure of the open below.
        CreateFolders(folder);
        // A lock has no business being a link, and one planted there is not followed.
        const int fd =
            open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
        if (fd < 0) {
            failure =
                "cannot create the single-instance lock " + path + ": " + std::strerror(errno);
            return refuse(fd);
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            // EWOULDBLOCK means that another holder has the lock. The failure text is then left
            // untouched, which lets a caller that passed it empty tell a running instance from a
            // real error.
            if (errno != EWOULDBLOCK) {
                failure = "cannot lock " + path + ": " + std::strerror(errno);
            }
            return refuse(fd);
        }
        held.push_back(fd);
    }
    return std::make_unique<LockFileToken>(std::move(held));
}

}  // namespace varnholt
