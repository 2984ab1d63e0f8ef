/*
 * Compares the images embedded in the program with the generated files they were built from, then
 * looks into those files for properties the rest relies on. The first test goes through the image
 * table and matches resource and file byte for byte; the others read only the generated folder,
 * checking fixed sizes, leading bytes and a marked block inside amss.mbn.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "imageset/image_set_table.h"
#include "platform/embedded_resource_source.h"

namespace varnholt {
namespace {

const std::filesystem::path kGenerated = VARNHOLT_IMAGE_SET_DIR;

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(EmbeddedImageSetTest, ResourcesEqualTheGeneratedFiles) {
    EmbeddedResourceSource resources;
    for (const ImageSetEntry& entry : kFirmwareFiles) {
        SCOPED_TRACE(entry.fileName);
        const std::vector<uint8_t> file = ReadFile(kGenerated / entry.fileName);
        // ReadFile also gives an empty vector for a file that cannot be opened, so this catches a
        // missing file too.
        ASSERT_FALSE(file.empty());
        const auto embedded = resources.Find(entry.resourceId);
        ASSERT_TRUE(embedded.has_value());
        // With both ends given for both ranges, a difference in length fails as well.
        EXPECT_TRUE(std::equal(embedded->begin(), embedded->end(), file.begin(), file.end()));
    }
    EXPECT_FALSE(resources.Find(170).has_value());
}

TEST(EmbeddedImageSetTest, SmallFilesHaveTheirFixedSizes) {
    const std::pair<const char*, size_t> sizes[] = {
        {"amsshd.mbn", 40},     {"oemsblhd.mbn", 40},
        {"partition.mbn", 464}, {"qcsblhd_cfgdata.mbn", 1344},
        {"qcsbl.mbn", 45'218},  {"oemsbl.mbn", 202'807},
        {"armprg.bin", 81'052},
    };
    for (const auto& [name, size] : sizes) {
        EXPECT_EQ(std::filesystem::file_size(kGenerated / name), size) << name;
    }
}

TEST(EmbeddedImageSetTest, FlashProgrammerAndModemSoftwareCarryWhatTheModemChecks) {
    const std::vector<uint8_t> programmer = ReadFile(kGenerated / "armprg.bin");
    EXPECT_EQ(std::string(programmer.begin(), programmer.begin() + 8), "VHARMPRG");

    const std::vector<uint8_t> amss = ReadFile(kGenerated / "amss.mbn");
    ASSERT_GT(amss.size(), 128u);
    EXPECT_EQ(std::string(amss.begin(), amss.begin() + 4),
              "\x7F"
              "ELF");
    // The search moves four bytes at a time, so it finds the marker only at offsets divisible by
    // four.
    const uint8_t marker[] = {0x2C, 0x1A, 0xBE, 0x6E};
    size_t found = 0;
    while (found + 4 <= amss.size() && std::memcmp(&amss[found], marker, 4) != 0)
        found += 4;
    // When the marker is absent the loop stops within four bytes of the end, and this fails before
    // the reads at found + 4 and found + 64 could leave the buffer.
    ASSERT_LT(found + 128, amss.size());
    // The offset goes with the file's length: 7,405,532 for one exact size, 163,804 for others.
    const size_t expected = amss.size() == 14'665'117 ? 7'405'532 : 163'804;
    EXPECT_EQ(found, expected);
    EXPECT_STREQ(reinterpret_cast<const char*>(&amss[found + 4]), "BD_NORDVIKDASTELV1.0.0B10");
    EXPECT_NE(amss[found + 64], 0);
}

}  // namespace
}  // namespace varnholt
