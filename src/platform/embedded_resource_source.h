#pragma once

#include "platform/resource_source.h"

namespace varnholt {

// The resources linked into this executable: Win32 resources of the module, or on POSIX the files
// that the build placed in the binary. Programs that use it link the varnholt_image_set target.
class EmbeddedResourceSource : public ResourceSource {
  public:
    std::optional<std::span<const uint8_t>> Find(int id) override;
    // The pages come from the executable file, so dropping them loses nothing.
    void ReleasePages(std::span<const uint8_t> bytes) override;
};

}  // namespace varnholt
