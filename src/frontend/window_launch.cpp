// The Linux program's window lives in a program of its own, varnholt-window beside this one, so
// that a terminal run never loads Qt: only the window's run pays for its libraries.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "frontend/window_face.h"

namespace varnholt {
namespace {

std::string Setting(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : value;
}

// Whether something listens on the local socket, in the abstract namespace when asked. A listener
// whose queue is full is there all the same; the socket never blocks.
bool Listens(const std::string& path, bool abstract) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const size_t offset = abstract ? 1 : 0;
    if (path.size() + offset >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                               path.size() + (abstract ? 0 : 1));
    const bool there =
        connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 || errno == EAGAIN;
    close(fd);
    return there;
}

// An X display on this machine (":0", ":1.0", "unix:0") answers on its server's socket, abstract
// or in /tmp/.X11-unix. Another host's display is taken to be there: only Qt can tell.
bool XDisplayAnswers(const std::string& display) {
    const size_t colon = display.rfind(':');
    const std::string host = colon == std::string::npos ? "" : display.substr(0, colon);
    if (colon == std::string::npos || (!host.empty() && host != "unix")) {
        return true;
    }
    const std::string number = display.substr(colon + 1, display.find('.', colon) - colon - 1);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
        return true;
    }
    const std::string socket = "/tmp/.X11-unix/X" + number;
    return Listens(socket, true) || Listens(socket, false);
}

// A Wayland display is a socket in the runtime folder, or at the path it names.
bool WaylandDisplayAnswers(const std::string& display) {
    const std::filesystem::path path =
        display.starts_with('/') ? std::filesystem::path(display)
                                 : std::filesystem::path(Setting("XDG_RUNTIME_DIR")) / display;
    return Listens(path.string(), false);
}

// A display the window can be shown on: a platform the user chose for Qt, or an X or Wayland
// display that answers. One on this machine that is set but does not answer (its session gone)
// is named, and the terminal runs instead of Qt failing to start.
bool DisplayAvailable() {
    if (!Setting("QT_QPA_PLATFORM").empty()) {
        return true;
    }
    const std::string x = Setting("DISPLAY"), wayland = Setting("WAYLAND_DISPLAY");
    if ((!x.empty() && XDisplayAnswers(x)) ||
        (!wayland.empty() && WaylandDisplayAnswers(wayland))) {
        return true;
    }
    if (!x.empty() || !wayland.empty()) {
        std::cerr << "varnholt: the display " << (x.empty() ? wayland : x)
                  << " does not answer; running in the terminal\n";
    }
    return false;
}

std::filesystem::path WindowProgram() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : self.parent_path() / "varnholt-window";
}

}  // namespace

std::optional<int> RunWindowIfWanted(int argc, char** argv, const ProgramOptions& options) {
    // A scripted run (--yes) is a terminal's business.
    if (options.terminal || options.yes || !DisplayAvailable()) {
        return std::nullopt;
    }
    const std::filesystem::path program = WindowProgram();
    std::vector<char*> arguments(argv, argv + argc);
    arguments.push_back(nullptr);
    execv(program.c_str(), arguments.data());
    std::cerr << "varnholt: cannot start the window program " << program.string() << ": "
              << std::strerror(errno) << "; running in the terminal\n";
    return std::nullopt;
}

}  // namespace varnholt
