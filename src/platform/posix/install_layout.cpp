#include "platform/install_layout.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace varnholt {
namespace {

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return WithoutTrailingSlashes(home);
    const passwd* entry = getpwuid(getuid());
    return WithoutTrailingSlashes(entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir
                                                                               : "/");
}

}  // namespace

InstallLayout PlatformInstallLayout() {
    std::vector<std::string> levels;
    // The XDG rules ignore a relative data home.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/') {
        levels.push_back(WithoutTrailingSlashes(dataHome));
    } else {
        const std::string home = HomeFolder() == "/" ? "" : HomeFolder();
        levels.push_back(home + "/.local");
        levels.push_back(home + "/.local/share");
    }
    levels.push_back(levels.back() + "/varnholt");
    levels.push_back(levels.back() + "/HOLLINnewversion");
    return {levels, "ResetUSB.so"};
}

}  // namespace varnholt
