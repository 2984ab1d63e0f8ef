#include "platform/posix/port_holders.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <mutex>

namespace varnholt {
namespace {

struct Holds {
    void CountLocked(dev_t device, int change) {
        if (change > 0) {
            ++counted;
        }
        if ((own[device] += change) == 0) {
            own.erase(device);
        }
    }
    void Count(dev_t device, int change) {
        std::lock_guard<std::mutex> lock(mutex);
        CountLocked(device, change);
    }

    std::mutex mutex;
    // Descriptors per device, open or being opened; root may open a port twice.
    std::map<dev_t, int> own;
    // Goes up with every count: an open that sees it unchanged saw no other of ours begin.
    uint64_t counted = 0;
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
    // Each open of ours is counted from before the open until after the close, without holding
    // the lock across either (a USB device's open can take a while). A refusal is another
    // program's only when none of ours was counted on that device as the open began and none
    // began meanwhile. A port is a terminal, so anything but a character device is refused before
    // it is opened.
    dev_t before = 0;
    if (!DeviceOf(path, before)) {
        errno = ENOTTY;
        return -1;
    }
    Holds& holds = TheHolds();
    bool oursAlready;
    uint64_t countedAtStart;
    {
        std::lock_guard<std::mutex> lock(holds.mutex);
        oursAlready = holds.own.count(before) != 0;
        holds.CountLocked(before, +1);
        countedAtStart = holds.counted;
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int cause = errno;
        // The publisher may relink the port meanwhile: a refusal counts only for the device that
        // the link led to before and after it.
        dev_t after = 0;
        const bool sameDevice = DeviceOf(path, after) && after == before;
        std::lock_guard<std::mutex> lock(holds.mutex);
        if (cause == EBUSY && sameDevice && !oursAlready && holds.counted == countedAtStart) {
            holds.heldElsewhere.insert(before);
        }
        holds.CountLocked(before, -1);
        errno = cause;
        return -1;
    }
    struct stat status {};
    if (fstat(fd, &status) != 0) {
        const int cause = errno;
        ::close(fd);
        holds.Count(before, -1);
        errno = cause;
        return -1;
    }
    device = status.st_rdev;
    {
        // The count moves before the claim: until TIOCEXCL no open is refused on our account.
        std::lock_guard<std::mutex> lock(holds.mutex);
        holds.CountLocked(before, -1);
        holds.CountLocked(device, +1);
        holds.heldElsewhere.erase(device);
    }
    if (ioctl(fd, TIOCEXCL) != 0) {
        const int cause = errno;
        ::close(fd);
        holds.Count(device, -1);
        errno = cause;
        return -1;
    }
    return fd;
}

void CloseExclusive(int fd, dev_t device) {
    // The flag outlives this descriptor while a peer holds the device open (a pty's other side).
    ioctl(fd, TIOCNXCL);
    ::close(fd);
    TheHolds().Count(device, -1);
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
