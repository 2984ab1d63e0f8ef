#include "platform/embedded_resource_source.h"

#include <sys/mman.h>
#include <unistd.h>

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

void EmbeddedResourceSource::ReleasePages(std::span<const uint8_t> bytes) {
    // Only whole pages inside the range: their neighbours may belong to other data.
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(bytes.data()) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(bytes.data()) + bytes.size()) & ~(page - 1);
    if (end > begin) {
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
    }
}

}  // namespace varnholt
