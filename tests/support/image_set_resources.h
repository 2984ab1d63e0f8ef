#pragma once

#include <filesystem>

#include "platform/memory_resource_source.h"

namespace varnholt {

// The firmware files of an image set folder as the program's resources, under their ids, as the
// build embeds them.
void AddImageSetResources(MemoryResourceSource& resources, const std::filesystem::path& folder);

}  // namespace varnholt
