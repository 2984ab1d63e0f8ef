#include "imageset/image_paths.h"

namespace varnholt {
namespace {

// The longest name recorded in a 256-byte field.
constexpr size_t kLongestRecordedName = sizeof("qcsblhd_cfgdata.mbn") - 1;

}  // namespace

std::string ImageSetPath(const std::string& folder, const std::string& fileName) {
    return folder + static_cast<char>(std::filesystem::path::preferred_separator) + fileName;
}

bool FitsLineRecord(const std::string& installFolder) {
    return installFolder.size() + 1 + kLongestRecordedName < sizeof(LineRecord::imageFolder);
}

void RecordImagePaths(LineRecord& record, const std::string& installFolder) {
    SetRecordText(record.imageFolder, installFolder);
    SetRecordText(record.partitionImagePath, ImageSetPath(installFolder, "partition.mbn"));
    // No pbl.mbn is part of the set; the path is recorded all the same and nothing reads it.
    SetRecordText(record.primaryBootLoaderPath, ImageSetPath(installFolder, "pbl.mbn"));
    SetRecordText(record.qcsblhdCfgdataImagePath,
                  ImageSetPath(installFolder, "qcsblhd_cfgdata.mbn"));
    SetRecordText(record.qcsblImagePath, ImageSetPath(installFolder, "qcsbl.mbn"));
    SetRecordText(record.oemsblhdImagePath, ImageSetPath(installFolder, "oemsblhd.mbn"));
    SetRecordText(record.oemsblImagePath, ImageSetPath(installFolder, "oemsbl.mbn"));
    SetRecordText(record.amsshdImagePath, ImageSetPath(installFolder, "amsshd.mbn"));
    SetRecordText(record.amssImagePath, ImageSetPath(installFolder, "amss.mbn"));
    SetRecordText(record.efsImagePath, ImageSetPath(installFolder, "efs.mbn"));
    SetRecordText(record.flashProgrammerPath, ImageSetPath(installFolder, "armprg.bin"));
}

}  // namespace varnholt
