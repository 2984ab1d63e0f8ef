#include "worker/boot_programmer_load.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/utf8_path.h"
#include "worker/line_context.h"

namespace varnholt {

namespace {

constexpr uint32_t kLoadAddress = 0x00800000;
// With the command code, address and length this fills a 1024-byte DLOAD payload.
constexpr uint32_t kRamWriteBlockSize = 1017;

// The whole file is read at once, so that nothing written to it during the load can mix two
// versions in the modem's RAM.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream file(PathFromUtf8(path), std::ios::binary);
    if (!file) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

}  // namespace

bool LoadBootProgrammer(LineContext& context) {
    PhoneLink& link = context.Link();
    std::vector<uint8_t> image;
    if (!ReadWholeFile(RecordText(context.Record().flashProgrammerPath), image)) {
        char text[64];
        std::snprintf(text, sizeof text, "Line%d :\tOpen armprg.bin fail!", context.Line() + 1);
        link.SetLastError(text);
        return false;
    }
    // Blocks in file order; an empty file still makes one write of length 0.
    uint32_t offset = 0;
    while (true) {
        const uint32_t remaining = static_cast<uint32_t>(image.size()) - offset;
        const bool cut = remaining > kRamWriteBlockSize;
        const uint32_t length = cut ? kRamWriteBlockSize : remaining;
        static constexpr uint8_t kNoData = 0;
        const uint8_t* data = image.empty() ? &kNoData : image.data() + offset;
        if (!link.DloadWrite(data, kLoadAddress + offset, static_cast<uint16_t>(length))) {
            return false;
        }
        offset += length;
        if (!cut) {
            return true;
        }
    }
}

}  // namespace varnholt
