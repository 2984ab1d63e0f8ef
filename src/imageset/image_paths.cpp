#include "imageset/image_paths.h"

#include <algorithm>
#include <cstring>

namespace varnholt {
namespace {

// The longest name recorded in a 256-byte field.
constexpr size_t kLongestRecordedName = sizeof("qcsblhd_cfgdata.mbn") - 1;

template <size_t N>
void SetField(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

}  // namespace

std::string ImageSetPath(const std::string& folder, const std::string& fileName) {
    return folder + static_cast<char>(std::filesystem::path::preferred_separator) + fileName;
}

bool FitsLineRecord(const std::string& installFolder) {
    return installFolder.size() + 1 + kLongestRecordedName < sizeof(LineRecord::imageFolder);
}

void RecordImagePaths(LineRecord& record, const std::string& installFolder) {
    SetField(record.imageFolder, installFolder);
    SetField(record.partitionImagePath, ImageSetPath(installFolder, "partition.mbn"));
    // No pbl.mbn is part of the set; the path is recorded all the same and nothing reads it.
    SetField(record.primaryBootLoaderPath, ImageSetPath(installFolder, "pbl.mbn"));
    SetField(record.qcsblhdCfgdataImagePath, ImageSetPath(installFolder, "qcsblhd_cfgdata.mbn"));
    SetField(record.qcsblImagePath, ImageSetPath(installFolder, "qcsbl.mbn"));
    SetField(record.oemsblhdImagePath, ImageSetPath(installFolder, "oemsblhd.mbn"));
    SetField(record.oemsblImagePath, ImageSetPath(installFolder, "oemsbl.mbn"));
    SetField(record.amsshdImagePath, ImageSetPath(installFolder, "amsshd.mbn"));
    SetField(record.amssImagePath, ImageSetPath(installFolder, "amss.mbn"));
    SetField(record.efsImagePath, ImageSetPath(installFolder, "efs.mbn"));
    SetField(record.flashProgrammerPath, ImageSetPath(installFolder, "armprg.bin"));
}

}  // namespace varnholt
