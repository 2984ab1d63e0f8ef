#include "platform/folder_setting_notices.h"

namespace varnholt {

// The folders are fixed on Windows: no setting can be ignored.
std::vector<std::string> FolderSettingNotices() {
    return {};
}

}  // namespace varnholt
