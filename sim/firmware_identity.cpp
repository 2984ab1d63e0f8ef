/*
 * Finds the version and build texts inside a firmware image, builds such a block from two texts,
 * and maps image type numbers to file names. Reading and building share the same marker, offsets
 * and sizes, so a change to that layout affects both directions.
 */
#include "sim/firmware_identity.h"

#include <algorithm>
#include <cstring>

namespace varnholt::sim {

namespace {

std::string ZeroPaddedText(std::span<const uint8_t> field) {
    // A text that fills its field has no zero; the search then ends at the field's end and the
    // whole field is taken.
    auto end = std::find(field.begin(), field.end(), uint8_t{0});
    return std::string(field.begin(), end);
}

}  // namespace

std::optional<ImageTypeInfo> DescribeImageType(uint8_t type) {
    switch (static_cast<ImageType>(type)) {
        case ImageType::BootHeader:
            return ImageTypeInfo{image_file::kBootHeader, {}};
        case ImageType::SecondBoot:
            return ImageTypeInfo{image_file::kSecondBoot, {}};
        case ImageType::OemBoot:
            return ImageTypeInfo{image_file::kOemBoot, image_file::kOemBootHeader};
        case ImageType::ModemSoftware:
            return ImageTypeInfo{image_file::kModemSoftware, image_file::kModemSoftwareHeader};
        case ImageType::Efs:
            return ImageTypeInfo{image_file::kEfs, {}};
    }
    // Reached for a number that matches none of the cases, so the caller can tell an unknown type.
    return std::nullopt;
}

std::optional<size_t> FindVersionBlock(std::span<const uint8_t> image) {
    // Only multiples of 4 are tried, so a marker at offset 1001 is passed over. The whole block
    // must fit, which also makes an image shorter than a block give nothing.
    for (size_t offset = 0; offset + kVersionBlockSize <= image.size(); offset += 4) {
        if (std::equal(kVersionBlockMarker.begin(), kVersionBlockMarker.end(),
                       image.begin() + offset)) {
            return offset;
        }
    }
    return std::nullopt;
}

std::optional<FirmwareIdentity> FindFirmwareIdentity(std::span<const uint8_t> image) {
    auto offset = FindVersionBlock(image);
    if (!offset) {
        return std::nullopt;
    }
    auto block = image.subspan(*offset, kVersionBlockSize);
    return FirmwareIdentity{ZeroPaddedText(block.subspan(kVersionTextOffset, kVersionTextSize)),
                            ZeroPaddedText(block.subspan(kBuildIdOffset, kBuildIdSize))};
}

std::array<uint8_t, kVersionBlockSize> MakeVersionBlock(std::string_view version,
                                                        std::string_view buildId) {
    // Zeroed first, so that short texts are padded as ZeroPaddedText expects. Longer ones are cut
    // to their field and then have no ending zero.
    std::array<uint8_t, kVersionBlockSize> block{};
    std::copy(kVersionBlockMarker.begin(), kVersionBlockMarker.end(), block.begin());
    std::memcpy(block.data() + kVersionTextOffset, version.data(),
                std::min(version.size(), kVersionTextSize));
    std::memcpy(block.data() + kBuildIdOffset, buildId.data(),
                std::min(buildId.size(), kBuildIdSize));
    return block;
}

}  // namespace varnholt::sim
