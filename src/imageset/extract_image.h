#pragma once

#include <string>

#include "platform/install_layout.h"
#include "platform/resource_source.h"

namespace varnholt {

// Writes one resource into the install folder under the file name. Empty when the file holds
// exactly the resource's bytes; otherwise what failed, naming the file, the folder and the
// system's reason (a full disk, no rights). A missing resource gives a zero-length file. The
// bytes go to a temporary file first that is renamed into place, so the name never shows a
// partial image; on failure the temporary file is removed and an earlier file of the name stays
// as it was.
std::string ExtractImage(ResourceSource& resources, const std::string& installFolder,
                         int resourceId, const std::string& fileName);

// Extracts the nine firmware files and the companion library, each whatever became of the
// others. Empty when all were written; otherwise one line per file that was not.
std::string ExtractImageSet(ResourceSource& resources, const InstallLayout& layout);

}  // namespace varnholt
