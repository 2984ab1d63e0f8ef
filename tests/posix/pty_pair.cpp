/*
 * Opens a raw pseudo-terminal and links its slave into the state folder as ports/comN, where the
 * code under test finds it. Send and Receive use the master as the modem would, while the queue
 * and exclusive-claim calls go through the slave descriptor, whose terminal state is shared with
 * whoever opens the port.
 */
#include "posix/pty_pair.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace varnholt {

PtyPair::PtyPair(const std::filesystem::path& stateFolder, int portNumber) {
    termios raw{};
    // Raw mode turns off echo, line buffering and CR/LF translation, so bytes pass unchanged both
    // ways.
    cfmakeraw(&raw);
    char slaveName[256];
    if (openpty(&master_, &slave_, slaveName, &raw, nullptr) != 0) {
        throw std::runtime_error("openpty failed");
    }
    slavePath_ = slaveName;
    std::filesystem::create_directories(stateFolder / "ports");
    std::filesystem::create_symlink(slaveName,
                                    stateFolder / "ports" / ("com" + std::to_string(portNumber)));
}

PtyPair::~PtyPair() {
    close(slave_);
    close(master_);
}

void PtyPair::Send(const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t count = write(master_, bytes.data() + sent, bytes.size() - sent);
        if (count < 0 && errno != EINTR) {
            throw std::runtime_error("write to the pty master failed");
        }
        // An interrupted write returns -1 and counts as nothing sent, so the loop tries the same
        // bytes again.
        sent += count > 0 ? static_cast<size_t>(count) : 0;
    }
}

std::string PtyPair::Receive(size_t count) {
    std::string bytes;
    while (bytes.size() < count) {
        pollfd entry{master_, POLLIN, 0};
        // The two seconds start anew for each chunk, so they limit the silence between chunks and
        // not the whole wait.
        if (poll(&entry, 1, 2000) <= 0) {
            break;
        }
        char chunk[4096];
        const ssize_t got = read(master_, chunk, sizeof chunk);
        if (got <= 0) {
            break;
        }
        // The whole chunk is kept, so the result can be longer than `count` when more had already
        // arrived.
        bytes.append(chunk, static_cast<size_t>(got));
    }
    return bytes;
}

uint32_t PtyPair::QueuedAtSlave() const {
    int queued = 0;
    ioctl(slave_, FIONREAD, &queued);
    return static_cast<uint32_t>(queued);
}

bool PtyPair::SlaveIsExclusive() const {
    int exclusive = 0;
    return ioctl(slave_, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
}

void PtyPair::HoldExclusively(bool hold) {
    if (ioctl(slave_, hold ? TIOCEXCL : TIOCNXCL) != 0) {
        throw std::runtime_error("TIOCEXCL on the pty slave failed");
    }
}

}  // namespace varnholt
