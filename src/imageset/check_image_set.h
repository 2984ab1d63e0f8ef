#pragma once

#include <string>

#include "platform/shared_file_access.h"
#include "worker/line_state.h"

namespace varnholt {

// What the pre-start check reads of a line and of the document.
struct ImageSetCheckInput {
    std::string imageFolder;
    PhoneState phoneState;
    // The document's EFS check flag: efs.mbn is written in any case, so it is on by default.
    bool checkEfs = true;
};

// Why the line may not start a download, naming the image and its folder; empty when a modem
// answered and every image of the set in the line's image folder opens with writers kept out
// and holds at least two bytes. The first reason found is the one given.
std::string CheckImageSet(SharedFileAccess& files, const ImageSetCheckInput& input);

}  // namespace varnholt
