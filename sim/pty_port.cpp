#include "sim/pty_port.h"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "platform/new_file.h"

namespace varnholt::sim {

namespace {

std::runtime_error SystemError(const std::string& what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

}  // namespace

PtyPort::PtyPort(const std::filesystem::path& link, int portNumber)
    : link_(link), portNumber_(portNumber) {
    char name[256] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
        throw SystemError("cannot create a pseudo-terminal for COM" + std::to_string(portNumber));
    }
    slavePath_ = name;
    termios settings{};
    tcgetattr(master_, &settings);
    cfmakeraw(&settings);
    cfsetispeed(&settings, B115200);
    cfsetospeed(&settings, B115200);
    settings.c_cflag |= CLOCAL | CREAD;
    if (tcsetattr(master_, TCSANOW, &settings) != 0 ||
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK) != 0) {
        const auto error = SystemError("cannot set raw mode on " + slavePath_);
        close(master_);
        close(slave_);
        throw error;
    }
    CreateFolders(link_.parent_path());
    std::error_code ignored;
    std::filesystem::remove(link_, ignored);
    std::error_code error;
    std::filesystem::create_symlink(slavePath_, link_, error);
    if (error) {
        close(master_);
        close(slave_);
        throw std::runtime_error("cannot create the port link " + link_.string() + ": " +
                                 error.message());
    }
}

PtyPort::~PtyPort() {
    std::error_code ignored;
    std::filesystem::remove(link_, ignored);
    close(slave_);
    close(master_);
}

std::vector<uint8_t> PtyPort::ReadFromHost() {
    std::vector<uint8_t> bytes;
    uint8_t buffer[4096];
    for (;;) {
        const ssize_t count = read(master_, buffer, sizeof buffer);
        if (count <= 0) {
            break;
        }
        bytes.insert(bytes.end(), buffer, buffer + count);
    }
    return bytes;
}

void PtyPort::SendToHost(const std::vector<uint8_t>& bytes) {
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    while (!pending_.empty()) {
        const ssize_t count = write(master_, pending_.data(), pending_.size());
        if (count <= 0) {
            break;  // the pty is full; the rest goes out on a later call
        }
        pending_.erase(pending_.begin(), pending_.begin() + count);
    }
}

}  // namespace varnholt::sim
