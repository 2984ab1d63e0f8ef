#include "platform/posix/state_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace varnholt {
const char* AbsoluteXdgFolder(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && value[0] == '/' ? value : nullptr;
}

std::string IgnoredXdgFolderNotice(const char* variable, const char* kind,
                                   const std::string& folderUsed) {
    const char* value = std::getenv(variable);
    if (value == nullptr || value[0] == '\0' || value[0] == '/') {
        return "";
    }
    return std::string(variable) + " is not an absolute path (" + value +
           ") and is ignored, as the XDG rules ask; the " + kind + " folder is " + folderUsed;
}

std::filesystem::path HomeFolder() {
    // A relative home would follow the current directory as well.
    if (const char* home = AbsoluteXdgFolder("HOME")) {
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
    if (const char* stateHome = AbsoluteXdgFolder("XDG_STATE_HOME")) {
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
