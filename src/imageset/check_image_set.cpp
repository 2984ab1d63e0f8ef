/*
 * Decides whether a line may start a download, returning a reason in words or an empty string. The
 * checks on the input's own fields come first, then the images are looked at through
 * SharedFileAccess, and the first refusal ends the search.
 */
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

std::string ImageRefusal(SharedFileAccess& files, const std::string& folder, const char* name) {
    const std::optional<uint64_t> length = files.LengthDenyingWriters(JoinPath(folder, name));
    // An empty optional means the file did not open, whereas a length of 0 is a value and falls to
    // the size test: 0 or 1 bytes are refused, 2 pass.
    if (!length) {
        return std::string(name) + " in " + folder +
               " cannot be opened: it is missing, or another program is writing it";
    }
    if (*length < kShortestImage) {
        return std::string(name) + " in " + folder + " holds " + std::to_string(*length) +
               " bytes, fewer than " + std::to_string(kShortestImage);
    }
    return "";
}

}  // namespace

std::string CheckImageSet(SharedFileAccess& files, const ImageSetCheckInput& input) {
    if (input.imageFolder.empty()) {
        return "the line has no image folder";
    }
    if (input.phoneState != PhoneState::Answered) {
        return "no modem has answered on the line's DIAG port";
    }
    for (const char* name : kCheckedImages) {
        if (std::string refusal = ImageRefusal(files, input.imageFolder, name); !refusal.empty()) {
            return refusal;
        }
    }
    // With the flag off, a missing efs.mbn does not hold the line back.
    return input.checkEfs ? ImageRefusal(files, input.imageFolder, "efs.mbn") : "";
}

}  // namespace varnholt
