// Runs a Windows test program under Wine with a COM port that echoes: a pty whose slave Wine sees
// as COMn through $WINEPREFIX/dosdevices, and whose master this program drives. The port numbers
// reach the test program as VARNHOLT_TEST_COM_PORT (echoing) and VARNHOLT_TEST_MISSING_COM_PORT
// (mapped to nothing). The exit status is the test program's.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kFirstPort = 100;
constexpr int kLastPort = 250;

std::string DosDevice(const std::string& prefix, int port) {
    return prefix + "/dosdevices/com" + std::to_string(port);
}

// Claims the first free COM number by creating its link; the link's creation is the claim, so
// two peers on one prefix never share a port.
int ClaimPort(const std::string& prefix, const char* slave) {
    for (int port = kFirstPort; port <= kLastPort; ++port) {
        if (symlink(slave, DosDevice(prefix, port).c_str()) == 0) {
            return port;
        }
        if (errno != EEXIST) {
            std::fprintf(stderr, "win32_pty_peer: cannot link %s: %s\n",
                         DosDevice(prefix, port).c_str(), std::strerror(errno));
            return -1;
        }
    }
    std::fprintf(stderr, "win32_pty_peer: no free COM number in %s/dosdevices\n", prefix.c_str());
    return -1;
}

int UnmappedPort(const std::string& prefix) {
    struct stat entry {};
    for (int port = kLastPort; port >= kFirstPort; --port) {
        if (lstat(DosDevice(prefix, port).c_str(), &entry) != 0) {
            return port;
        }
    }
    return -1;
}

bool WriteAll(int fd, const char* data, size_t length) {
    while (length > 0) {
        const ssize_t count = write(fd, data, length);
        if (count < 0 && errno != EINTR && errno != EAGAIN) {
            return false;
        }
        if (count > 0) {
            data += count;
            length -= static_cast<size_t>(count);
        }
    }
    return true;
}

// Echoes until the child ends; returns its exit status.
int EchoUntilExit(int master, pid_t child) {
    for (;;) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        pollfd entry{master, POLLIN, 0};
        if (poll(&entry, 1, 50) > 0 && (entry.revents & POLLIN) != 0) {
            char chunk[4096];
            const ssize_t count = read(master, chunk, sizeof chunk);
            if (count > 0 && !WriteAll(master, chunk, static_cast<size_t>(count))) {
                std::fprintf(stderr, "win32_pty_peer: echo failed: %s\n", std::strerror(errno));
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const char* prefix = std::getenv("WINEPREFIX");
    if (argc < 2 || prefix == nullptr || *prefix == '\0') {
        std::fprintf(stderr, "usage: WINEPREFIX=... win32_pty_peer <program.exe> [arguments]\n");
        return 2;
    }
    if (!std::filesystem::is_directory(std::string(prefix) + "/dosdevices")) {
        std::fprintf(stderr, "win32_pty_peer: %s/dosdevices is missing (run wineboot -i)\n",
                     prefix);
        return 2;
    }
    // Raw from the start: a cooked slave would echo and translate before Wine sets its mode.
    termios raw{};
    cfmakeraw(&raw);
    int master = -1;
    int slave = -1;  // held open so that the master sees no hang-up while Wine reopens the port
    char slaveName[256];
    if (openpty(&master, &slave, slaveName, &raw, nullptr) != 0) {
        std::fprintf(stderr, "win32_pty_peer: openpty failed: %s\n", std::strerror(errno));
        return 2;
    }
    const int port = ClaimPort(prefix, slaveName);
    const int missing = UnmappedPort(prefix);
    if (port < 0 || missing < 0) {
        return 2;
    }
    setenv("VARNHOLT_TEST_COM_PORT", std::to_string(port).c_str(), 1);
    setenv("VARNHOLT_TEST_MISSING_COM_PORT", std::to_string(missing).c_str(), 1);

    const pid_t child = fork();
    if (child == 0) {
        close(master);
        close(slave);
        std::vector<char*> command{const_cast<char*>("wine")};
        command.insert(command.end(), argv + 1, argv + argc);
        command.push_back(nullptr);
        execvp("wine", command.data());
        std::fprintf(stderr, "win32_pty_peer: cannot run wine: %s\n", std::strerror(errno));
        _exit(127);
    }
    const int status = child > 0 ? EchoUntilExit(master, child) : 2;
    unlink(DosDevice(prefix, port).c_str());
    close(slave);
    close(master);
    return status;
}
