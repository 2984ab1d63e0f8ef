#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace varnholt {

// The program's own resources of type "SOURCEMBN", by integer identifier. The bytes stay valid
// for as long as the source does.
class ResourceSource {
  public:
    virtual ~ResourceSource() = default;
    // Nothing when the program carries no resource of that identifier.
    virtual std::optional<std::span<const uint8_t>> Find(int id) = 0;
    // The caller is done with these bytes of a found resource for now: the platform may drop
    // their pages from memory, and reads them back unchanged should they be needed again.
    virtual void ReleasePages(std::span<const uint8_t> /*bytes*/) {}
};

}  // namespace varnholt
