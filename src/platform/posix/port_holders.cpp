#include "platform/posix/port_holders.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

namespace varnholt {
namespace {

struct Holds {
    std::mutex mutex;
    std::map<dev_t, int> own;  // open descriptors per device; root may open one twice
    std::set<dev_t> heldElsewhere;
};

Holds& TheHolds() {
    static Holds holds;
    return holds;
}

// The number of the terminal device that `path` leads to.
bool DeviceOf(const std::filesystem::path& path, dev_t& device) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || !S_ISCHR(status.st_mode)) {
        return false;
    }
    device = status.st_rdev;
    return true;
}

}  // namespace

int OpenExclusive(const std::filesystem::path& path, dev_t& device) {
    Holds& holds = TheHolds();
    // Opening, claiming and counting happen as one step for every opener in the process, so that a
    // refusal caused by a hold of our own always finds that hold counted.
    std::lock_guard<std::mutex> lock(holds.mutex);
    dev_t before = 0;
    const bool knownBefore = DeviceOf(path, before);
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int cause = errno;
        // The publisher may relink the port meanwhile: a refusal counts only for the device that
        // the link led to before and after it.
        dev_t after = 0;
        if (cause == EBUSY && knownBefore && DeviceOf(path, after) && after == before &&
            holds.own.count(before) == 0) {
            holds.heldElsewhere.insert(before);
        }
        errno = cause;
        return -1;
    }
    struct stat status {};
    if (fstat(fd, &status) != 0 || ioctl(fd, TIOCEXCL) != 0) {
        const int cause = errno;
        ::close(fd);
        errno = cause;
        return -1;
    }
    device = status.st_rdev;
    ++holds.own[device];
    holds.heldElsewhere.erase(device);
    return fd;
}

void CloseExclusive(int fd, dev_t device) {
    // The flag outlives this descriptor while a peer holds the device open (a pty's other side).
    ioctl(fd, TIOCNXCL);
    ::close(fd);
    // Counted off only now: until the close, a refused open may still be our own doing.
    Holds& holds = TheHolds();
    std::lock_guard<std::mutex> lock(holds.mutex);
    if (auto own = holds.own.find(device); own != holds.own.end() && --own->second == 0) {
        holds.own.erase(own);
    }
}

std::set<dev_t> HeldByOtherPrograms(const std::set<dev_t>& present) {
    Holds& holds = TheHolds();
    std::lock_guard<std::mutex> lock(holds.mutex);
    std::set<dev_t> held;
    for (auto device = holds.heldElsewhere.begin(); device != holds.heldElsewhere.end();) {
        if (present.count(*device) != 0) {
            held.insert(*device);
            ++device;
        } else {
            device = holds.heldElsewhere.erase(device);
        }
    }
    return held;
}

}  // namespace varnholt
