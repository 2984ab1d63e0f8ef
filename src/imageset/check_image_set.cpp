#include "imageset/check_image_set.h"

#include <array>

#include "imageset/image_paths.h"
#include "platform/utf8_path.h"

namespace varnholt {
namespace {

// Neither armprg.bin nor pbl.mbn is tested.
constexpr std::array<const char*, 7> kCheckedImages = {
    "partition.mbn", "qcsblhd_cfgdata.mbn", "qcsbl.mbn", "oemsblhd.mbn",
    "oemsbl.mbn",    "amsshd.mbn",          "amss.mbn",
};

constexpr uint64_t kShortestImage = 2;

bool ImageUsable(SharedFileAccess& files, const std::string& folder, const char* name) {
    return files.LengthDenyingWriters(JoinPath(folder, name)).value_or(0) >= kShortestImage;
}

}  // namespace

bool CheckImageSet(SharedFileAccess& files, const ImageSetCheckInput& input) {
    if (input.imageFolder.empty() || input.phoneState != PhoneState::Answered)
        return false;
    for (const char* name : kCheckedImages) {
        if (!ImageUsable(files, input.imageFolder, name))
            return false;
    }
    return !input.checkEfs || ImageUsable(files, input.imageFolder, "efs.mbn");
}

}  // namespace varnholt
