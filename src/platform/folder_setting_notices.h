#pragma once

#include <string>
#include <vector>

namespace varnholt {

// What the front end should tell about the folder settings: each one that was ignored, why, and
// which folder serves instead. Empty when there is nothing to say.
std::vector<std::string> FolderSettingNotices();

// The notice for a folder that holds the modems' NV data while another user owns it or may write
// to it, and so may replace or remove the backups; with the fix. Empty when it is the user's own
// or does not exist yet.
std::string SharedNvFolderNotice(const std::string& folder);

}  // namespace varnholt
