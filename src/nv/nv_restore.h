#pragma once

#include <string>

#include "nv/nv_line.h"
#include "nv/nv_restore_mode.h"

namespace varnholt {

// Writes the records of an NV backup file back into the line's modem, in the file's own order.
// False when the file is unusable, or when one item failed all its writes: the modem is then
// left offline and the link's last error names the write.
bool RestoreNvItems(NvLine& nv, const std::string& path, NvRestoreMode mode);

}  // namespace varnholt
