/*
 * Tests the search for a marker in a firmware image and the copying of the block that starts
 * there. Each case builds an image in memory and runs two searches over it, the plain word-by-word
 * one and the fast one, which must agree with each other and with a block worked out by the test.
 * A marker counts only at an offset that is a multiple of four. The last test goes through a real
 * file and checks the logged lines as well.
 */
#include "nv/image_version_block.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "nv/file_bytes.h"
#include "support/recording_reporter.h"
#include "support/temp_folder.h"

namespace varnholt {
namespace {

// A multiple of four, so a marker at kChunk or kChunk - 4 can be found, while one at kChunk - 2
// cannot.
constexpr size_t kChunk = 1 << 20;

// found is the offset where the expected block starts; without a value the search must fail.
struct SearchCase {
    const char* name;
    size_t size;
    std::vector<size_t> markers;  // placed in this order; later ones may overwrite earlier ones
    std::optional<size_t> found;
    uint8_t background = 0x11;
    size_t truncatedMarkerAt = SIZE_MAX;  // the first three marker bytes, ending the image
};

void PrintTo(const SearchCase& c, std::ostream* out) {
    *out << c.name;
}

std::string Image(const SearchCase& c) {
    std::string image(c.size, static_cast<char>(c.background));
    // The default 0x11 is not a fill byte here: it selects a varied pattern, so that a copy from a
    // wrong offset shows. Another value fills the image evenly.
    for (size_t i = 0; c.background == 0x11 && i < c.size; ++i) {
        image[i] = static_cast<char>(i * 13 + i / 256);
    }
    for (size_t at : c.markers) {
        std::copy(kImageVersionMarker.begin(), kImageVersionMarker.end(), image.begin() + at);
    }
    if (c.truncatedMarkerAt != SIZE_MAX) {
        std::copy(kImageVersionMarker.begin(), kImageVersionMarker.begin() + 3,
                  image.begin() + c.truncatedMarkerAt);
    }
    return image;
}

// The block as the callers hand it in would be zero; a pattern shows which bytes were written.
ImageVersionBlock SuppliedBlock() {
    ImageVersionBlock block;
    block.fill(0xA5);
    return block;
}

class ImageVersionSearch : public testing::TestWithParam<SearchCase> {};

TEST_P(ImageVersionSearch, FindsWhatTheWordByWordLoopFinds) {
    const SearchCase& c = GetParam();
    const std::string image = Image(c);

    // The word-by-word result is the reference; the fast search must match it in each byte of the
    // block, the untouched ones included.
    ImageVersionBlock byWords = SuppliedBlock();
    std::istringstream wordStream(image);
    const bool foundByWords = FindImageVersionBlockByWords(wordStream, byWords);

    ImageVersionBlock fast = SuppliedBlock();
    std::istringstream fastStream(image);
    EXPECT_EQ(FindImageVersionBlock(fastStream, fast), foundByWords);
    EXPECT_EQ(fast, byWords);

    ImageVersionBlock expected = SuppliedBlock();
    if (c.found) {
        // A marker near the end fills just the front of the block: at 960 of 1000 bytes, 40 are
        // copied and the rest stay 0xA5.
        const size_t end = std::min(image.size(), *c.found + expected.size());
        std::copy(image.begin() + *c.found, image.begin() + end, expected.begin());
    } else if (image.size() >= 4) {
        // A failed search leaves the last whole word at the front of the block. For 1002 bytes
        // that is 998 / 4 * 4 = 996, so bytes 996 to 999 are copied and the last two ignored. An
        // image under four bytes leaves the block as it was.
        const size_t last = (image.size() - 4) / 4 * 4;
        std::copy(image.begin() + last, image.begin() + last + 4, expected.begin());
    }
    EXPECT_EQ(foundByWords, c.found.has_value());
    EXPECT_EQ(byWords, expected);
}

// FirstByteEverywhere fills the image with the marker's first byte, so each position looks like a
// possible start. In FirstOfTwo the lower offset wins, not the marker placed first.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, ImageVersionSearch,
    testing::Values(
        SearchCase{"AtTheStart", 1000, {0}, 0}, SearchCase{"InTheMiddle", 5000, {2000}, 2000},
        SearchCase{"OnlyUnaligned", 5000, {2001, 3006, 4003}, std::nullopt},
        SearchCase{"UnalignedBeforeAligned", 5000, {1001, 3000}, 3000},
        SearchCase{"FirstOfTwo", 5000, {400, 200}, 200},
        SearchCase{"InTheLast127Bytes", 1000, {960}, 960},
        SearchCase{"AtTheLastWord", 1003, {996}, 996}, SearchCase{"Absent", 1002, {}, std::nullopt},
        SearchCase{"AbsentAtAWholeNumberOfWords", 1000, {}, std::nullopt},
        SearchCase{"CutOffAtTheEnd", 1003, {}, std::nullopt, 0x11, 1000},
        SearchCase{"ShorterThanAWord", 3, {}, std::nullopt},
        SearchCase{"Empty", 0, {}, std::nullopt}, SearchCase{"ExactlyOneWord", 4, {0}, 0},
        SearchCase{"FirstByteEverywhere", 9000, {4001, 8000}, 8000, 0x2C},
        SearchCase{"AtAChunkBoundary", kChunk + 500, {kChunk}, kChunk},
        SearchCase{"AcrossAChunkBoundary", kChunk + 500, {kChunk - 2}, std::nullopt},
        SearchCase{"LastWordOfAChunk", kChunk + 500, {kChunk - 4}, kChunk - 4},
        SearchCase{"InTheSecondChunkOnly", 2 * kChunk + 7, {2 * kChunk}, 2 * kChunk}),
    [](const testing::TestParamInfo<SearchCase>& info) { return info.param.name; });

TEST(ReadImageVersionBlock, LogsTheSearchOrThatTheImageCannotBeOpened) {
    TempFolder folder;
    const std::string path = FileIn(folder.Path(), "amss.mbn");
    std::string image(64, '\0');
    std::copy(kImageVersionMarker.begin(), kImageVersionMarker.end(), image.begin() + 8);
    WriteBytes(path, {image.begin(), image.end()});

    RecordingReporter reporter;
    ImageVersionBlock block{};
    EXPECT_FALSE(ReadImageVersionBlock(3, FileIn(folder.Path(), "missing.mbn"), block, reporter));
    EXPECT_TRUE(ReadImageVersionBlock(3, path, block, reporter));
    using Call = RecordingReporter::Call;
    // The missing file logs its failure alone; the search line appears once an image is open.
    EXPECT_EQ(reporter.Calls("LogLine"),
              (std::vector<Call>{{"LogLine", 3, "open file fail", true},
                                 {"LogLine", 3, "Search  data....", true}}));
    // The block begins with the marker itself, not with the bytes after it.
    EXPECT_EQ(block[0], 0x2C);
}

}  // namespace
}  // namespace varnholt
