#include "platform/embedded_resource_source.h"

#include <cstddef>

// The table that the build's generated assembler file defines next to the .incbin'd files.
extern "C" {
struct VarnholtLinkedResource {
    uintptr_t id;
    const uint8_t* begin;
    const uint8_t* end;
};
extern const VarnholtLinkedResource varnholt_linked_resources[];
extern const uintptr_t varnholt_linked_resource_count;
}

namespace varnholt {

std::optional<std::span<const uint8_t>> EmbeddedResourceSource::Find(int id) {
    for (size_t i = 0; i < varnholt_linked_resource_count; ++i) {
        const VarnholtLinkedResource& resource = varnholt_linked_resources[i];
        if (resource.id == static_cast<uintptr_t>(id)) {
            return std::span<const uint8_t>(resource.begin, resource.end);
        }
    }
    return std::nullopt;
}

}  // namespace varnholt
