#include "platform/folder_setting_notices.h"

namespace varnholt {

// The folders are fixed on Windows: no setting can be ignored.
std::vector<std::string> FolderSettingNotices() {
    return {};
}

// Windows hands a folder's rights down from its parent, which the installer sets.
std::string SharedNvFolderNotice(const std::string&) {
    return "";
}

}  // namespace varnholt
