#pragma once

#include <ostream>
#include <string>

#include "nv/nv_backup_file.h"

namespace varnholt {

// Exit codes of the inspection commands.
constexpr int kNvCommandOk = 0;
// The files differ (diff), or a restore would refuse the file or write nothing (check).
constexpr int kNvCommandFound = 1;
// A file or folder that cannot be read or is no NV backup; one line on the error stream.
constexpr int kNvCommandBadInput = 2;

// What a user needs to see of NV backup files. They read through the file layer and never
// write anything; each returns its exit code.

// Identity, counts, end marker and length, then one line per record; or all of it as JSON.
int ShowNvFile(NvBackupFileStore& store, const std::string& path, bool json, std::ostream& out,
               std::ostream& err);
// The items whose data or status differ, A beside B.
int DiffNvFiles(NvBackupFileStore& store, const std::string& a, const std::string& b,
                std::ostream& out, std::ostream& err);
// Length, end marker, list order, items with data, and what a restore would do with the file.
int CheckNvFile(NvBackupFileStore& store, const std::string& path, std::ostream& out,
                std::ostream& err);
// The NV backup files of a folder grouped by modem, newest first.
int ListNvFiles(NvBackupFileStore& store, const std::string& folder, std::ostream& out,
                std::ostream& err);

}  // namespace varnholt
