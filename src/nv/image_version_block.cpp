/*
 * Searches an image for a four-byte marker at offsets divisible by four and copies the block that
 * starts there. One search reads large chunks and scans them in memory, the other reads word by
 * word. Both measure the stream first, which also rewinds it, so they do not depend on the
 * position the caller left.
 */
#include "nv/image_version_block.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/utf8_path.h"

namespace varnholt {
namespace {

constexpr uint64_t kWord = 4;
// A multiple of the word, so that an aligned marker never straddles two chunks.
constexpr size_t kChunkSize = 1 << 20;

uint64_t StreamLength(std::istream& image) {
    image.seekg(0, std::ios::end);
    // A stream that cannot seek reports -1, which becomes length 0, so both searches end without a
    // match.
    const std::streamoff length = image.tellg();
    image.seekg(0);
    return length < 0 ? 0 : static_cast<uint64_t>(length);
}

void ReadAt(std::istream& image, uint64_t offset, uint8_t* into, size_t length) {
    // A read that came up short leaves the stream in a failed state, in which seekg would not move
    // it.
    image.clear();
    image.seekg(static_cast<std::streamoff>(offset));
    image.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(length));
}

// Offset within the bytes of the first aligned marker, or the length when there is none.
size_t FindAlignedMarker(const uint8_t* bytes, size_t length) {
    size_t from = 0;
    while (from + kWord <= length) {
        // Jumps to the next byte that equals the first marker byte. With such bytes at 6 and 12,
        // the hit at 6 is dropped because 6 % 4 is 2, and the search goes on from 7 to 12.
        const void* hit = std::memchr(bytes + from, kImageVersionMarker[0], length - from);
        if (hit == nullptr) {
            break;
        }
        const size_t at = static_cast<size_t>(static_cast<const uint8_t*>(hit) - bytes);
        if (at + kWord > length) {
            break;
        }
        if (at % kWord == 0 && std::memcmp(bytes + at, kImageVersionMarker.data(), kWord) == 0) {
            return at;
        }
        from = at + 1;
    }
    return length;
}

}  // namespace

bool FindImageVersionBlock(std::istream& image, ImageVersionBlock& block) {
    const uint64_t length = StreamLength(image);
    if (length < kWord) {
        return false;
    }
    std::vector<uint8_t> chunk(kChunkSize);
    // A rest of one to three bytes cannot hold a marker and is not read.
    for (uint64_t base = 0; base + kWord <= length; base += kChunkSize) {
        const size_t wanted = static_cast<size_t>(std::min<uint64_t>(kChunkSize, length - base));
        image.read(reinterpret_cast<char*>(chunk.data()), static_cast<std::streamsize>(wanted));
        const size_t got = static_cast<size_t>(image.gcount());
        const size_t at = FindAlignedMarker(chunk.data(), got);
        if (at < got) {
            // Read anew from the image, because the block may reach past the end of this chunk.
            ReadAt(image, base + at, block.data(), block.size());
            return true;
        }
        if (got < wanted) {
            break;
        }
    }
    // Start of the last whole word: a length of 10 gives (10 - 4) / 4 * 4 = 4, so bytes 4 to 7 are
    // copied.
    ReadAt(image, (length - kWord) / kWord * kWord, block.data(), kWord);
    return false;
}

bool FindImageVersionBlockByWords(std::istream& image, ImageVersionBlock& block) {
    const uint64_t length = StreamLength(image);
    for (uint64_t offset = 0; offset + kWord <= length; offset += kWord) {
        // The word goes straight into the block, which is why the chunked search must also put the
        // last word there when it finds nothing.
        image.read(reinterpret_cast<char*>(block.data()), kWord);
        if (std::equal(kImageVersionMarker.begin(), kImageVersionMarker.end(), block.begin())) {
            ReadAt(image, offset, block.data(), block.size());
            return true;
        }
    }
    return false;
}

// False means either that the image could not be opened, with the block untouched, or that no
// marker was found, when the block may have changed.
bool ReadImageVersionBlock(int line, const std::string& imagePath, ImageVersionBlock& block,
                           LineReporter& reporter) {
    std::ifstream image(PathFromUtf8(imagePath), std::ios::binary);
    if (!image) {
        reporter.LogLine(line, "open file fail", true);
        return false;
    }
    reporter.LogLine(line, "Search  data....", true);
    return FindImageVersionBlock(image, block);
}

}  // namespace varnholt
