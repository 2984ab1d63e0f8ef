/*
 * Reads the files that the firmware table lists from a folder and adds their bytes to the
 * resources.
 */
#include "support/image_set_resources.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "imageset/image_set_table.h"

namespace varnholt {

void AddImageSetResources(MemoryResourceSource& resources, const std::filesystem::path& folder) {
    for (const ImageSetEntry& entry : kFirmwareFiles) {
        std::ifstream file(folder / entry.fileName, std::ios::binary);
        // A file that cannot be opened is added with no bytes.
        resources.Add(entry.resourceId,
                      std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {}));
    }
}

}  // namespace varnholt
