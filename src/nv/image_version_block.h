#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <string>

#include "worker/line_reporter.h"

namespace varnholt {

using ImageVersionBlock = std::array<uint8_t, 128>;

constexpr std::array<uint8_t, 4> kImageVersionMarker = {0x2C, 0x1A, 0xBE, 0x6E};

// Finds the first marker at a 4-byte-aligned offset of the image and reads the block from there.
// The block is left exactly as the word-by-word loop below leaves it: on a match its tail keeps
// its earlier content where the image ends early; without one its first four bytes hold the last
// word compared.
bool FindImageVersionBlock(std::istream& image, ImageVersionBlock& block);

// The plain loop that reads the image one four-byte word per request. It is the reference that
// the chunked search must agree with, kept for the tests and the benchmark that compare them.
bool FindImageVersionBlockByWords(std::istream& image, ImageVersionBlock& block);

// The block of the line's amss image for the download check; logs as the NV jobs expect.
bool ReadImageVersionBlock(int line, const std::string& imagePath, ImageVersionBlock& block,
                           LineReporter& reporter);

}  // namespace varnholt
