// The Linux program's window lives in a program of its own, varnholt-window beside this one, so
// that a terminal run never loads Qt: only the window's run pays for its libraries.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <vector>

#include "frontend/window_face.h"

namespace varnholt {
namespace {

bool DisplayAvailable() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return true;
        }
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
