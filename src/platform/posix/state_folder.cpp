#include "platform/posix/state_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace varnholt {
namespace {

// The XDG rules ignore relative paths, and so do we: a relative folder would follow the current
// directory.
const char* AbsoluteEnvironmentPath(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? value : nullptr;
}

}  // namespace

std::filesystem::path HomeFolder() {
    if (const char* home = AbsoluteEnvironmentPath("HOME")) {
        return home;
    }
    const passwd* entry = getpwuid(getuid());
    return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "/";
}

std::filesystem::path StateFolder() {
    // An explicit override may be relative; it is pinned now so that it does not follow later
    // changes of the current directory.
    if (const char* overridden = std::getenv("VARNHOLT_STATE_DIR"); overridden && *overridden) {
        return std::filesystem::absolute(overridden);
    }
    if (const char* stateHome = AbsoluteEnvironmentPath("XDG_STATE_HOME")) {
        return std::filesystem::path(stateHome) / "varnholt";
    }
    return HomeFolder() / ".local" / "state" / "varnholt";
}

std::filesystem::path PortLinkPath(const std::filesystem::path& stateFolder, int portNumber) {
    return stateFolder / "ports" / ("com" + std::to_string(portNumber));
}

std::filesystem::path RegistryFilePath(const std::filesystem::path& stateFolder) {
    return stateFolder / "registry.reg";
}

}  // namespace varnholt
