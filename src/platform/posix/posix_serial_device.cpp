#include "platform/posix/posix_serial_device.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <utility>

#include "platform/posix/port_holders.h"
#include "platform/posix/state_folder.h"

namespace varnholt {
namespace {

std::optional<speed_t> SpeedOf(int baudRate) {
    switch (baudRate) {
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        case 230400:
            return B230400;
        case 460800:
            return B460800;
        case 921600:
            return B921600;
        default:
            return std::nullopt;
    }
}

std::optional<tcflag_t> CharacterSizeOf(int dataBits) {
    switch (dataBits) {
        case 5:
            return CS5;
        case 6:
            return CS6;
        case 7:
            return CS7;
        case 8:
            return CS8;
        default:
            return std::nullopt;
    }
}

// Raw mode, no parity, the asked speed and frame; fails on anything that is not a terminal.
bool ConfigureRaw(int fd, int baudRate, int dataBits, int stopBits) {
    const std::optional<speed_t> speed = SpeedOf(baudRate);
    const std::optional<tcflag_t> size = CharacterSizeOf(dataBits);
    termios settings{};
    if (!speed || !size || (stopBits != 1 && stopBits != 2) || tcgetattr(fd, &settings) != 0) {
        return false;
    }
    cfmakeraw(&settings);
    settings.c_cflag &= ~(CSIZE | CSTOPB | PARENB);
    settings.c_cflag |= *size | CLOCAL | CREAD | (stopBits == 2 ? CSTOPB : 0);
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    return cfsetispeed(&settings, *speed) == 0 && cfsetospeed(&settings, *speed) == 0 &&
           tcsetattr(fd, TCSANOW, &settings) == 0;
}

// A thread that waits for replies wakes within a microsecond of its time rather than the default
// 50: the quiet gap is short, and every block of an image waits once.
void LowerTimerSlackOfThisThread() {
    thread_local bool lowered = false;
    if (!lowered) {
        prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
        lowered = true;
    }
}

}  // namespace

PosixSerialDevice::PosixSerialDevice(std::filesystem::path stateFolder, Clock& clock)
    : stateFolder_(std::move(stateFolder)), clock_(clock) {}

PosixSerialDevice::~PosixSerialDevice() {
    if (fd_ >= 0) {
        Close();
    }
}

bool PosixSerialDevice::Open(int portNumber, int baudRate, int dataBits, int stopBits) {
    // Exclusive, so that no other user program (a terminal) writes into an upgrade; root's, such
    // as ModemManager, are not held off: the udev rule keeps that one away.
    dev_t device = 0;
    const int fd = OpenExclusive(PortLinkPath(stateFolder_, portNumber), device);
    if (fd < 0) {
        return false;
    }
    if (!ConfigureRaw(fd, baudRate, dataBits, stopBits)) {
        CloseExclusive(fd, device);
        return false;
    }
    // Whatever the peer wrote while no one had the device open is stale.
    tcflush(fd, TCIOFLUSH);
    fd_ = fd;
    device_ = device;
    return true;
}

void PosixSerialDevice::Close() {
    tcflush(fd_, TCIOFLUSH);
    CloseExclusive(fd_, device_);
    fd_ = -1;
}

uint32_t PosixSerialDevice::Write(const uint8_t* data, uint32_t length, Purge purge) {
    // TCOFLUSH does nothing on a pty but drops pending output on a real port.
    if (tcflush(fd_, purge == Purge::InputAndOutput ? TCIOFLUSH : TCOFLUSH) != 0) {
        return 0;
    }
    using std::chrono::steady_clock;
    const auto deadline = steady_clock::now() + std::chrono::milliseconds(kWriteWaitMs);
    uint32_t written = 0;
    while (written < length) {
        const ssize_t count = ::write(fd_, data + written, length - written);
        if (count > 0) {
            written += static_cast<uint32_t>(count);
            continue;
        }
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0 && errno != EAGAIN) {
            return 0;
        }
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - steady_clock::now());
        if (left.count() <= 0 || !WaitWritable(static_cast<int>(left.count()))) {
            return 0;
        }
    }
    return written;
}

bool PosixSerialDevice::WaitWritable(int timeoutMs) {
    ParkedScope parked(clock_);
    pollfd entry{fd_, POLLOUT, 0};
    int ready;
    do {
        ready = ::poll(&entry, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 && (entry.revents & POLLOUT) != 0;
}

uint32_t PosixSerialDevice::BytesAvailable() {
    int queued = 0;
    return ioctl(fd_, FIONREAD, &queued) == 0 && queued > 0 ? static_cast<uint32_t>(queued) : 0;
}

uint32_t PosixSerialDevice::Read(uint8_t* buffer, uint32_t maxLength) {
    const uint32_t wanted = std::min(BytesAvailable(), maxLength);
    if (wanted == 0) {
        return 0;
    }
    ssize_t count;
    do {
        count = ::read(fd_, buffer, wanted);
    } while (count < 0 && errno == EINTR);
    return count > 0 ? static_cast<uint32_t>(count) : 0;
}

bool PosixSerialDevice::WaitForInput(Clock& clock, uint32_t timeoutMs) {
    if (BytesAvailable() > 0) {
        return true;
    }
    LowerTimerSlackOfThisThread();
    const uint32_t start = clock.TickCount();
    pollfd entry{fd_, POLLIN, 0};
    int ready;
    {
        ParkedScope parked(clock);
        do {
            ready = ::poll(&entry, 1, static_cast<int>(timeoutMs));
        } while (ready < 0 && errno == EINTR);
    }
    if (BytesAvailable() > 0) {
        return true;
    }
    // A hung-up or failed device reports itself ready at once and for ever: wait out the time as
    // for a silent port, so that no caller spins.
    const uint32_t waited = clock.TickCount() - start;
    if (ready != 0 && waited < timeoutMs) {
        clock.Sleep(timeoutMs - waited);
    }
    return false;
}

PosixSerialDeviceFactory::PosixSerialDeviceFactory(std::filesystem::path stateFolder, Clock& clock)
    : stateFolder_(std::move(stateFolder)), clock_(clock) {}

std::unique_ptr<SerialDevice> PosixSerialDeviceFactory::Create() {
    return std::make_unique<PosixSerialDevice>(stateFolder_, clock_);
}

}  // namespace varnholt
