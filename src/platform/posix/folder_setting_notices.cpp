/*
 * Pairs XDG folder variables with the folders in use and gathers the resulting notices.
 */
#include "platform/folder_setting_notices.h"

#include <cstdlib>

#include "platform/install_layout.h"
#include "platform/posix/state_folder.h"
#include "platform/utf8_path.h"

namespace varnholt {

std::vector<std::string> FolderSettingNotices() {
    const InstallLayout layout = PlatformInstallLayout();
    // The layout has at least two levels, so end()[-2] exists: the varnholt folder above the
    // innermost one.
    std::vector<std::string> notices = {
        IgnoredXdgFolderNotice("XDG_DATA_HOME", "data", layout.folderLevels.end()[-2])};
    // The explicit state folder leaves XDG_STATE_HOME unread.
    if (const char* overridden = std::getenv("VARNHOLT_STATE_DIR"); !overridden || !*overridden) {
        notices.push_back(
            IgnoredXdgFolderNotice("XDG_STATE_HOME", "state", Utf8FromPath(StateFolder())));
    }
    // An empty text stands for no notice.
    std::erase(notices, std::string());
    return notices;
}

}  // namespace varnholt
