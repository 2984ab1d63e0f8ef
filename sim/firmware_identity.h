#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "imageset/generated_image_set.h"

// How the simulated modem recognises the images of an image set. These are this project's own
// conventions, shared by the image set generator and the simulator:
//
// - The flash programmer (armprg.bin) begins with the generated image set's mark "VHARMPRG". A
//   DLOAD go to 0x00800000 starts it only when RAM holds these bytes at that address.
// - The modem software (amss.mbn) holds the image version block: the marker 2C 1A BE 6E at a
//   4-byte-aligned offset, the firmware version text (60 bytes, zero-padded) at offset 4 of the
//   block and the extended build id text (64 bytes, zero-padded) at offset 64. After a restart
//   the modem reports that version (DIAG 0x38, "AT+GMR") and that build id (DIAG 0x7C).
// - The download check judges the 128-byte block it is sent: result 0 when it begins with the
//   marker and its version text is not empty, 1 (public key error) when the marker is wrong,
//   2 (main version error) when the version text is empty; faults can force any result.
// - Open multi-image types: 2 qcsblhd_cfgdata, 3 qcsbl, 4 oemsbl (header oemsblhd), 5 amss
//   (header amsshd), 9 efs; the partition table (partition.mbn) has its own request.
namespace varnholt::sim {

inline constexpr std::string_view kProgrammerMagic = kGeneratedProgrammerMark;
inline constexpr uint32_t kProgrammerLoadAddress = 0x00800000;

inline constexpr std::array<uint8_t, 4> kVersionBlockMarker = {0x2C, 0x1A, 0xBE, 0x6E};
inline constexpr size_t kVersionBlockSize = 128;
inline constexpr size_t kVersionTextOffset = 4;
inline constexpr size_t kVersionTextSize = 60;
inline constexpr size_t kBuildIdOffset = 64;
inline constexpr size_t kBuildIdSize = 64;

// The build date every simulated firmware reports.
inline constexpr std::string_view kFirmwareDate = "Nov 07 2008";

// The vendor subsystem that answers the download check.
inline constexpr uint8_t kDownloadCheckSubsystem = 0xA3;

enum class ImageType : uint8_t {
    BootHeader = 2,
    SecondBoot = 3,
    OemBoot = 4,
    ModemSoftware = 5,
    Efs = 9,
};

namespace image_file {
inline constexpr std::string_view kPartition = "partition.mbn";
inline constexpr std::string_view kBootHeader = "qcsblhd_cfgdata.mbn";
inline constexpr std::string_view kSecondBoot = "qcsbl.mbn";
inline constexpr std::string_view kOemBootHeader = "oemsblhd.mbn";
inline constexpr std::string_view kOemBoot = "oemsbl.mbn";
inline constexpr std::string_view kModemSoftwareHeader = "amsshd.mbn";
inline constexpr std::string_view kModemSoftware = "amss.mbn";
inline constexpr std::string_view kEfs = "efs.mbn";
inline constexpr std::string_view kProgrammer = "armprg.bin";
}  // namespace image_file

struct ImageTypeInfo {
    std::string_view imageFile;
    std::string_view headerFile;  // empty when the type is opened without a header
};

// Nothing for a type the flash programmer does not know.
std::optional<ImageTypeInfo> DescribeImageType(uint8_t type);

struct FirmwareIdentity {
    std::string version;
    std::string buildId;
};

// The offset of the first image version block: its marker at a 4-byte-aligned offset with a
// whole block behind it.
std::optional<size_t> FindVersionBlock(std::span<const uint8_t> image);

// The identity in the first image version block of a modem software image; nothing when the
// image has no marker at an aligned offset with a whole block behind it.
std::optional<FirmwareIdentity> FindFirmwareIdentity(std::span<const uint8_t> image);

// Builds a 128-byte image version block; texts longer than their fields are cut.
std::array<uint8_t, kVersionBlockSize> MakeVersionBlock(std::string_view version,
                                                        std::string_view buildId);

}  // namespace varnholt::sim
