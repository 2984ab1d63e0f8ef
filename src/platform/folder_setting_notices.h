#pragma once

#include <string>
#include <vector>

namespace varnholt {

// What the front end should tell about the folder settings: each one that was ignored, why, and
// which folder serves instead. Empty when there is nothing to say.
std::vector<std::string> FolderSettingNotices();

}  // namespace varnholt
