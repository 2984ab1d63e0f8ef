#include "platform/embedded_resource_source.h"

#include <windows.h>

namespace varnholt {

std::optional<std::span<const uint8_t>> EmbeddedResourceSource::Find(int id) {
    HRSRC info = FindResourceA(nullptr, MAKEINTRESOURCEA(id), "SOURCEMBN");
    if (info == nullptr)
        return std::nullopt;
    HGLOBAL loaded = LoadResource(nullptr, info);
    if (loaded == nullptr)
        return std::nullopt;
    // Resources of the executable stay mapped for the life of the process.
    const auto* bytes = static_cast<const uint8_t*>(LockResource(loaded));
    const DWORD size = SizeofResource(nullptr, info);
    if (bytes == nullptr && size != 0)
        return std::nullopt;
    return std::span<const uint8_t>(bytes, size);
}

void EmbeddedResourceSource::ReleasePages(std::span<const uint8_t> bytes) {
    // Unlocking pages that were never locked takes them out of the working set.
    if (!bytes.empty()) {
        VirtualUnlock(const_cast<uint8_t*>(bytes.data()), bytes.size());
    }
}

}  // namespace varnholt
