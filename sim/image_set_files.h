#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/resource_source.h"

namespace varnholt::sim {

// What the modem holds of one image after it was flashed (or, for armprg.bin, loaded into RAM).
struct FlashedImage {
    std::string file;                 // the image set file it stands for
    size_t size = 0;                  // bytes flashed
    bool closed = false;              // the image was closed (complete)
    size_t unwritten = 0;             // bytes within the image that no write reached (zeros)
    std::optional<bool> matchesFile;  // nothing when there is no image set or no such file in it
};

// The image set the modem compares flashed images against: a folder, or the resources of the
// program that carries the set; an empty folder means none.
class ImageSetFiles {
  public:
    ImageSetFiles() = default;
    explicit ImageSetFiles(std::filesystem::path folder) : folder_(std::move(folder)) {}
    explicit ImageSetFiles(ResourceSource& resources) : resources_(&resources) {}

    // Nothing when there is no set or the file cannot be read.
    std::optional<std::vector<uint8_t>> Read(std::string_view name) const;
    // Whether bytes equal the named file exactly; nothing when the file is not there.
    std::optional<bool> Matches(std::string_view name, const std::vector<uint8_t>& bytes) const;

  private:
    std::filesystem::path folder_;
    ResourceSource* resources_ = nullptr;
};

}  // namespace varnholt::sim
