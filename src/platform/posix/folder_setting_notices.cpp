/*
 * Builds the texts that warn about folder settings: environment variables that have no effect, and
 * an NV folder that other users could alter. The functions only return text and leave the showing
 * to the caller; an empty list or string means there is nothing to say.
 */
#include "platform/folder_setting_notices.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/install_layout.h"
#include "platform/posix/state_folder.h"
#include "platform/utf8_path.h"

namespace varnholt {

std::vector<std::string> FolderSettingNotices() {
    const InstallLayout layout = PlatformInstallLayout();
    // The index -2 takes the last folder level but one, so the layout must hold at least two.
    std::vector<std::string> notices = {
        IgnoredXdgFolderNotice("XDG_DATA_HOME", "data", layout.folderLevels.end()[-2])};
    // The explicit state folder leaves XDG_STATE_HOME unread.
    if (const char* overridden = std::getenv("VARNHOLT_STATE_DIR"); !overridden || !*overridden) {
        notices.push_back(
            IgnoredXdgFolderNotice("XDG_STATE_HOME", "state", Utf8FromPath(StateFolder())));
    }
    std::erase(notices, std::string());
    return notices;
}

std::string SharedNvFolderNotice(const std::string& folder) {
    struct stat info {};
    // A folder that cannot be examined, such as one not created yet, gives no notice.
    if (stat(folder.c_str(), &info) != 0) {
        return "";
    }
    const std::string risk = ", so the modems' NV backups in it can be replaced or removed by ";
    // An owner can change the mode at will, so a foreign owner is reported whatever the permission
    // bits say.
    if (info.st_uid != geteuid()) {
        return "The NV folder " + folder + " belongs to another user (uid " +
               std::to_string(info.st_uid) + ")" + risk + "that user; use a folder of your own (" +
               "chown $(id -u) " + folder + ")";
    }
    // Group write counts only when the group is not this process's effective one: mode 0775 with
    // our own group passes, 0777 does not.
    if ((info.st_mode & S_IWOTH) != 0 ||
        ((info.st_mode & S_IWGRP) != 0 && info.st_gid != getegid())) {
        return "The NV folder " + folder + " can be written by other users" + risk +
               "them; take the right away with chmod go-w " + folder;
    }
    return "";
}

}  // namespace varnholt
