#include "imageset/image_paths.h"
#include "platform/utf8_path.h"

namespace varnholt {
namespace {

// The longest name recorded in a 256-byte field.
constexpr size_t kLongestRecordedName = sizeof("qcsblhd_cfgdata.mbn") - 1;

}  // namespace

bool FitsLineRecord(const std::string& installFolder) {
    return installFolder.size() + 1 + kLongestRecordedName < sizeof(LineRecord::imageFolder);
}

void RecordImagePaths(LineRecord& record, const std::string& installFolder) {
    SetRecordText(record.imageFolder, installFolder);
    SetRecordText(record.partitionImagePath, JoinPath(installFolder, "partition.mbn"));
    // No pbl.mbn is part of the set; the path is recorded all the same and nothing reads it.
    SetRecordText(record.primaryBootLoaderPath, JoinPath(installFolder, "pbl.mbn"));
    SetRecordText(record.qcsblhdCfgdataImagePath, JoinPath(installFolder, "qcsblhd_cfgdata.mbn"));
    SetRecordText(record.qcsblImagePath, JoinPath(installFolder, "qcsbl.mbn"));
    SetRecordText(record.oemsblhdImagePath, JoinPath(installFolder, "oemsblhd.mbn"));
    SetRecordText(record.oemsblImagePath, JoinPath(installFolder, "oemsbl.mbn"));
    SetRecordText(record.amsshdImagePath, JoinPath(installFolder, "amsshd.mbn"));
    SetRecordText(record.amssImagePath, JoinPath(installFolder, "amss.mbn"));
    SetRecordText(record.efsImagePath, JoinPath(installFolder, "efs.mbn"));
    SetRecordText(record.flashProgrammerPath, JoinPath(installFolder, "armprg.bin"));
}

}  // namespace varnholt
