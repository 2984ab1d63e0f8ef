#pragma once

#include <array>

namespace varnholt {

struct ImageSetEntry {
    int resourceId;
    const char* fileName;
};

// The nine firmware files in the order in which they are extracted.
inline constexpr std::array<ImageSetEntry, 9> kFirmwareFiles = {{
    {164, "amss.mbn"},
    {169, "partition.mbn"},
    {171, "qcsblhd_cfgdata.mbn"},
    {172, "qcsbl.mbn"},
    {167, "oemsblhd.mbn"},
    {168, "oemsbl.mbn"},
    {163, "amsshd.mbn"},
    {166, "efs.mbn"},
    {165, "armprg.bin"},
}};

// The re-plug library, extracted last under the platform's file name.
inline constexpr int kCompanionLibraryResourceId = 173;

// The order in which a normal close deletes the firmware files.
inline constexpr std::array<const char*, 9> kFirmwareRemovalOrder = {
    "amss.mbn",   "armprg.bin", "partition.mbn", "qcsblhd_cfgdata.mbn", "qcsbl.mbn", "oemsblhd.mbn",
    "oemsbl.mbn", "amsshd.mbn", "efs.mbn",
};

}  // namespace varnholt
