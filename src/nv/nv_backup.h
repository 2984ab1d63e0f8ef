#pragma once

#include <string>

#include "nv/nv_line.h"

namespace varnholt {

// Reads every listed NV item from the line's modem and writes the NV backup file. False, with
// the reason in `failure`, when no item at all could be read (nothing is written then, so an
// earlier backup stays the one in force) or when the file could not be written.
bool BackupNvItems(NvLine& nv, const std::string& path, std::string& failure);

}  // namespace varnholt
