/*
 * Fills a line record from a folder name and compares the resulting text fields, then tests the
 * longest folder name for which those paths still fit. No file is touched; the paths are only put
 * together.
 */
#include "imageset/image_paths.h"

#include <gtest/gtest.h>

#include <cstring>

namespace varnholt {
namespace {

TEST(ImagePathsTest, RecordsTheImageSetOfTheInstallFolder) {
    LineRecord record;
    // A fill other than zero makes both effects visible: padding must overwrite it with zeros, and
    // fields that are not part of the image set must still show it.
    std::memset(&record, 'z', sizeof record);
    const std::string folder = "base";
    const std::string s(1, static_cast<char>(std::filesystem::path::preferred_separator));

    RecordImagePaths(record, folder);

    const std::pair<const char*, std::string> fields[] = {
        {record.imageFolder, "base"},
        {record.partitionImagePath, "base" + s + "partition.mbn"},
        {record.primaryBootLoaderPath, "base" + s + "pbl.mbn"},
        {record.qcsblhdCfgdataImagePath, "base" + s + "qcsblhd_cfgdata.mbn"},
        {record.qcsblImagePath, "base" + s + "qcsbl.mbn"},
        {record.oemsblhdImagePath, "base" + s + "oemsblhd.mbn"},
        {record.oemsblImagePath, "base" + s + "oemsbl.mbn"},
        {record.amsshdImagePath, "base" + s + "amsshd.mbn"},
        {record.amssImagePath, "base" + s + "amss.mbn"},
        {record.efsImagePath, "base" + s + "efs.mbn"},
        {record.flashProgrammerPath, "base" + s + "armprg.bin"},
    };
    for (const auto& [field, expected] : fields)
        EXPECT_EQ(std::string(field), expected);
    // Fields are zero-padded, and the ones not named stay untouched.
    EXPECT_EQ(record.imageFolder[255], '\0');
    EXPECT_EQ(record.nvDirectory[0], 'z');
    EXPECT_EQ(record.defaultNvFile[0], 'z');
}

TEST(ImagePathsTest, FolderFitsWhileTheLongestPathKeepsItsTerminator) {
    // 235 characters, a separator and "qcsblhd_cfgdata.mbn" make 255.
    EXPECT_TRUE(FitsLineRecord(std::string(235, 'a')));
    // One character more makes the longest path 256 characters, which leaves no room for the
    // terminator in a field of 256 bytes.
    EXPECT_FALSE(FitsLineRecord(std::string(236, 'a')));
}

}  // namespace
}  // namespace varnholt
