#include "platform/install_layout.h"

#include <cstdlib>
#include <string>

#include "platform/posix/state_folder.h"

namespace varnholt {
namespace {

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The XDG rules ignore a relative data home, and an empty one.
const char* RelativeDataHome() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    return dataHome != nullptr && dataHome[0] != '\0' && dataHome[0] != '/' ? dataHome : nullptr;
}

}  // namespace

InstallLayout PlatformInstallLayout() {
    std::vector<std::string> levels;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/') {
        levels.push_back(WithoutTrailingSlashes(dataHome));
    } else {
        const std::string folder = WithoutTrailingSlashes(HomeFolder().string());
        const std::string home = folder == "/" ? "" : folder;
        levels.push_back(home + "/.local");
        levels.push_back(home + "/.local/share");
    }
    levels.push_back(levels.back() + "/varnholt");
    levels.push_back(levels.back() + "/HOLLINnewversion");
    return {levels, "ResetUSB.so"};
}

std::string InstallLayoutNotice() {
    const char* relative = RelativeDataHome();
    if (relative == nullptr) {
        return "";
    }
    return std::string("XDG_DATA_HOME is not an absolute path (") + relative +
           ") and is ignored, as the XDG rules ask; the data folder is " +
           PlatformInstallLayout().folderLevels.end()[-2];
}

}  // namespace varnholt
