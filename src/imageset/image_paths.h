#pragma once

#include <filesystem>
#include <string>

#include "worker/line_record.h"

namespace varnholt {

// Whether every path of the image set in this folder fits its field of a line record.
bool FitsLineRecord(const std::string& installFolder);

// Sets the image folder, the image paths and the flash programmer path of a line record.
// The folder must fit (FitsLineRecord).
void RecordImagePaths(LineRecord& record, const std::string& installFolder);

}  // namespace varnholt
