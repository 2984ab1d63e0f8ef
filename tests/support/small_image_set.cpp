/*
 * Builds a small but complete image set from generated bytes, then lays the version block and the
 * programmer's magic over the two files that need them. The same identity always gives the same
 * files.
 */
#include "support/small_image_set.h"

#include <fstream>
#include <vector>

#include "sim/firmware_identity.h"

namespace varnholt {

namespace {

std::vector<uint8_t> Pattern(size_t size, uint8_t offset) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        // The sum wraps at 256: with offset 1, byte 8 is 249 and byte 9 is 280 - 256 = 24. As 31
        // is odd, any 256 bytes in a row hold every value once.
        bytes[i] = static_cast<uint8_t>(i * 31 + offset);
    }
    return bytes;
}

void Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

void WriteSmallImageSet(const std::filesystem::path& folder, const SmallImageSet& identity) {
    namespace file = sim::image_file;
    std::filesystem::create_directories(folder);
    Write(folder / file::kPartition, Pattern(464, 1));
    Write(folder / file::kBootHeader, Pattern(1344, 2));
    Write(folder / file::kSecondBoot, Pattern(3000, 3));
    Write(folder / file::kOemBootHeader, Pattern(40, 4));
    Write(folder / file::kOemBoot, Pattern(2500, 5));
    Write(folder / file::kModemSoftwareHeader, Pattern(40, 6));
    Write(folder / file::kEfs, Pattern(2048, 9));

    auto amss = Pattern(5000, 7);
    const auto block = sim::MakeVersionBlock(identity.version, identity.buildId);
    // Overwrites pattern bytes in place, so the file stays 5000 bytes long.
    std::copy(block.begin(), block.end(), amss.begin() + 2048);
    Write(folder / file::kModemSoftware, amss);

    auto programmer = Pattern(2100, 8);
    std::copy(sim::kProgrammerMagic.begin(), sim::kProgrammerMagic.end(), programmer.begin());
    Write(folder / file::kProgrammer, programmer);
}

}  // namespace varnholt
