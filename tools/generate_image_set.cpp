// Writes the firmware image set that the program embeds: our own deterministic data with the
// shapes the tool and the simulated modem rely on (sizes, headers, the image version block), by
// the conventions the simulated modem checks them with.
//
//   generate_image_set <output folder> [--full-size]

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "imageset/generated_image_set.h"
#include "sim/firmware_identity.h"

namespace {

using Bytes = std::vector<uint8_t>;

using varnholt::sim::kVersionBlockMarker;
constexpr const char* kFirmwareVersion = "BD_NORDVIKDASTELV1.0.0B10";
constexpr const char* kBuildId = "NORDVIKDASTEL_M6246_V1.0.0B10_20090302";

struct Sizes {
    size_t amss;
    size_t amssMarkerOffset;
    size_t efs;
};

constexpr Sizes kSmallSizes = {327'613, 163'804, 262'144};
constexpr Sizes kFullSizes = {14'665'117, 7'405'532, 24'642'560};

// splitmix64: a fixed stream per file, so every build writes the same bytes.
class Filler {
  public:
    explicit Filler(uint64_t start) : state_(start) {}

    uint8_t Next() {
        if (left_ == 0) {
            uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            word_ = z ^ (z >> 31);
            left_ = 8;
        }
        --left_;
        uint8_t byte = static_cast<uint8_t>(word_);
        word_ >>= 8;
        return byte;
    }

    void Fill(Bytes& bytes, size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            bytes[i] = Next();
    }

  private:
    uint64_t state_;
    uint64_t word_ = 0;
    int left_ = 0;
};

void PutWord(Bytes& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

void PutHalf(Bytes& bytes, size_t offset, uint16_t value) {
    bytes[offset] = static_cast<uint8_t>(value);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

void PutText(Bytes& bytes, size_t offset, std::string_view text) {
    std::memcpy(bytes.data() + offset, text.data(), text.size());
}

// The 40-byte image header in front of a boot loader or the modem software: ten little-endian
// words (image type, header version, offset of the image, load address, image size, code size,
// signature address and size, certificate chain address and size).
Bytes ImageHeader(uint32_t imageType, uint32_t loadAddress, uint32_t imageSize) {
    Bytes header(40, 0);
    const uint32_t codeSize = imageSize > 256 ? imageSize - 256 : imageSize;
    const std::array<uint32_t, 10> words = {
        imageType, 3, 0, loadAddress, imageSize, codeSize, loadAddress + codeSize, 256, 0, 0};
    for (size_t i = 0; i < words.size(); ++i)
        PutWord(header, 4 * i, words[i]);
    return header;
}

Bytes RandomImage(uint64_t start, size_t size) {
    Bytes image(size);
    Filler(start).Fill(image, 0, size);
    return image;
}

// 16-byte header ("VHPT", version, entry count, reserved) and 14 entries of 32 bytes: a
// zero-padded name of 16 bytes, first block, block count, attributes, reserved.
Bytes PartitionTable() {
    struct Partition {
        const char* name;
        uint32_t blocks;
    };
    constexpr std::array<Partition, 14> partitions = {{
        {"0:QCSBL", 6},
        {"0:OEMSBL", 10},
        {"0:OEMSBL2", 10},
        {"0:AMSS", 240},
        {"0:APPS", 0},
        {"0:EFS2", 400},
        {"0:FOTA", 12},
        {"0:EFS2APPS", 0},
        {"0:ADSP", 0},
        {"0:APPSBL", 0},
        {"0:CUST", 4},
        {"0:RECOVERY", 0},
        {"0:MISC", 2},
        {"0:RAW", 0},
    }};
    Bytes table(16 + 32 * partitions.size(), 0);
    PutText(table, 0, "VHPT");
    PutWord(table, 4, 1);
    PutWord(table, 8, static_cast<uint32_t>(partitions.size()));
    uint32_t next = 0;
    for (size_t i = 0; i < partitions.size(); ++i) {
        const size_t at = 16 + 32 * i;
        PutText(table, at, partitions[i].name);
        PutWord(table, at + 16, next);
        PutWord(table, at + 20, partitions[i].blocks);
        PutWord(table, at + 24, partitions[i].blocks ? 0x1FF : 0);
        next += partitions[i].blocks;
    }
    return table;
}

Bytes QcsblHeaderAndConfig() {
    Bytes image = ImageHeader(2, 0x00000000, 1344 - 40);
    Bytes config = RandomImage(0x51C5B1, 1344 - 40);
    image.insert(image.end(), config.begin(), config.end());
    return image;
}

// 40-byte header (the generated set's mark, header size, load address, entry offset, code size,
// reserved), then the code.
Bytes FlashProgrammer() {
    constexpr size_t size = 81'052;
    Bytes image = RandomImage(0xA93F96, size);
    std::memset(image.data(), 0, 40);
    PutText(image, 0, varnholt::kGeneratedProgrammerMark);
    PutWord(image, 8, 40);
    PutWord(image, 12, 0x00800000);
    PutWord(image, 16, 40);
    PutWord(image, 20, static_cast<uint32_t>(size - 40));
    return image;
}

bool HasMarkerAt(const Bytes& bytes, size_t offset) {
    return std::memcmp(bytes.data() + offset, kVersionBlockMarker.data(),
                       kVersionBlockMarker.size()) == 0;
}

// An ELF32 little-endian ARM executable with two loadable segments; the image version block
// stands in the first, and no 4-byte-aligned copy of its marker comes before it.
Bytes ModemSoftware(const Sizes& sizes) {
    Bytes image = RandomImage(0xA3550, sizes.amss);
    std::memset(image.data(), 0, 0x1000);
    PutText(image, 0,
            "\x7F"
            "ELF");
    image[4] = 1;            // 32-bit
    image[5] = 1;            // little-endian
    image[6] = 1;            // ELF version
    PutHalf(image, 16, 2);   // executable
    PutHalf(image, 18, 40);  // ARM
    PutWord(image, 20, 1);
    PutWord(image, 24, 0x00200000);  // entry
    PutWord(image, 28, 52);          // program headers follow the ELF header
    PutWord(image, 36, 0x05000002);
    PutHalf(image, 40, 52);
    PutHalf(image, 42, 32);
    PutHalf(image, 44, 2);
    PutHalf(image, 46, 40);
    const uint32_t split = static_cast<uint32_t>(sizes.amssMarkerOffset + 0x1000) & ~0xFFFu;
    const std::array<std::array<uint32_t, 8>, 2> segments = {{
        {1, 0x1000, 0x00200000, 0x00200000, split - 0x1000, split - 0x1000, 5, 0x1000},
        {1, split, 0x00200000 + split, 0x00200000 + split,
         static_cast<uint32_t>(sizes.amss - split), static_cast<uint32_t>(sizes.amss - split), 6,
         0x1000},
    }};
    for (size_t s = 0; s < segments.size(); ++s) {
        for (size_t w = 0; w < 8; ++w)
            PutWord(image, 52 + 32 * s + 4 * w, segments[s][w]);
    }

    for (size_t offset = 0; offset < sizes.amssMarkerOffset; offset += 4) {
        if (HasMarkerAt(image, offset))
            image[offset] ^= 0xFF;
    }
    const size_t block = sizes.amssMarkerOffset;
    const auto versionBlock = varnholt::sim::MakeVersionBlock(kFirmwareVersion, kBuildId);
    std::memcpy(image.data() + block, versionBlock.data(), versionBlock.size());
    return image;
}

// A superblock ("VHEFS2", page size, page count) and pages of data.
Bytes FileSystemImage(const Sizes& sizes) {
    Bytes image = RandomImage(0xEF5, sizes.efs);
    std::memset(image.data(), 0, 2048);
    PutText(image, 0, "VHEFS2");
    PutWord(image, 8, 2048);
    PutWord(image, 12, static_cast<uint32_t>(sizes.efs / 2048));
    return image;
}

bool WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "generate_image_set: cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || (argc == 3 && std::string_view(argv[2]) != "--full-size")) {
        std::fprintf(stderr, "usage: generate_image_set <output folder> [--full-size]\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const Sizes& sizes = argc == 3 ? kFullSizes : kSmallSizes;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "generate_image_set: cannot create %s: %s\n", folder.string().c_str(),
                     error.message().c_str());
        return 1;
    }

    const Bytes amss = ModemSoftware(sizes);
    const Bytes oemsbl = RandomImage(0x0E5B1, 202'807);
    const std::vector<std::pair<const char*, Bytes>> files = {
        {"partition.mbn", PartitionTable()},
        {"qcsblhd_cfgdata.mbn", QcsblHeaderAndConfig()},
        {"qcsbl.mbn", RandomImage(0x9C5B1, 45'218)},
        {"oemsblhd.mbn", ImageHeader(4, 0x00400000, static_cast<uint32_t>(oemsbl.size()))},
        {"oemsbl.mbn", oemsbl},
        {"amsshd.mbn", ImageHeader(5, 0x00200000, static_cast<uint32_t>(amss.size()))},
        {"amss.mbn", amss},
        {"efs.mbn", FileSystemImage(sizes)},
        {"armprg.bin", FlashProgrammer()},
    };
    for (const auto& [name, bytes] : files) {
        if (!WriteFile(folder / name, bytes))
            return 1;
    }
    return 0;
}
