/*
 * Builds the install folder levels from the outside in, each extending the one before, under
 * XDG_DATA_HOME or else the home folder.
 */
#include "platform/install_layout.h"

#include <cstdlib>
#include <string>

#include "platform/posix/state_folder.h"

namespace varnholt {
namespace {

std::string WithoutTrailingSlashes(std::string path) {
    // The size test keeps "/" itself; "/srv/data//" becomes "/srv/data".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

}  // namespace

InstallLayout PlatformInstallLayout() {
    std::vector<std::string> levels;
    if (const char* dataHome = AbsoluteXdgFolder("XDG_DATA_HOME")) {
        levels.push_back(WithoutTrailingSlashes(dataHome));
    } else {
        const std::string folder = WithoutTrailingSlashes(HomeFolder().string());
        // A home of "/" must turn empty, or the level would read "//.local".
        const std::string home = folder == "/" ? "" : folder;
        levels.push_back(home + "/.local");
        levels.push_back(home + "/.local/share");
    }
    levels.push_back(levels.back() + "/varnholt");
    levels.push_back(levels.back() + "/HOLLINnewversion");
    return {levels, "ResetUSB.so"};
}

}  // namespace varnholt
