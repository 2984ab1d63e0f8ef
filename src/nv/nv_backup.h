#pragma once

#include <string>

#include "nv/nv_line.h"

namespace varnholt {

// Reads every listed NV item from the line's modem and writes the NV backup file. False, with
// the reason in `failure`, when the file could not be written, when no item at all could be
// read, or when any item got no valid answer (an NV status is an answer); the earlier backup then
// stays the one in force, and a backup with missing items is kept only under a dated name marked
// incomplete. The reads stop at once when the port is gone. Items that the same modem reads as
// not active while its earlier backup holds them (erased by an upgrade cut off before its
// restore) keep the earlier backup's data.
// The caller reports `failure` as its final text; it is not logged here, so it is logged once.
bool BackupNvItems(NvLine& nv, const std::string& path, std::string& failure);

}  // namespace varnholt
