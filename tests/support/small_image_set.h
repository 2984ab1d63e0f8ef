#pragma once

#include <filesystem>
#include <string>

namespace varnholt {

struct SmallImageSet {
    std::string version = "BD_NORDVIKDASTELV1.0.0B10";
    std::string buildId = "NORDVIKDASTEL_M6246_V1.0.0B10_TEST";
};

// Writes the nine image set files, a few kilobytes each, shaped as the simulated modem expects:
// armprg.bin with the programmer header, amss.mbn with an image version block carrying the given
// identity, the data of every file holding the framing bytes 0x7E and 0x7D.
void WriteSmallImageSet(const std::filesystem::path& folder, const SmallImageSet& identity = {});

}  // namespace varnholt
