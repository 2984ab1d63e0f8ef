#pragma once

#include <string>

#include "platform/install_layout.h"
#include "platform/resource_source.h"

namespace varnholt {

// Writes one resource into the install folder under the file name; true when the file holds
// exactly the resource's bytes. A missing resource gives a zero-length file. The bytes go to a
// temporary file first that is renamed into place, so the name never shows a partial image; on
// failure the temporary file is removed and an earlier file of the name stays as it was.
bool ExtractImage(ResourceSource& resources, const std::string& installFolder, int resourceId,
                  const std::string& fileName);

// Extracts the nine firmware files and the companion library; failures are left for the
// pre-start check to find.
void ExtractImageSet(ResourceSource& resources, const InstallLayout& layout);

}  // namespace varnholt
