#pragma once

#include "nv/nv_backup_file.h"
#include "worker/line_job.h"

namespace varnholt {

// The per-line operation "Backup NV": the line's modem into the line's NV backup file. Its check
// refuses a line without a modem or an NV directory, and one whose backup file could not be
// written; it changes no file.
LineJob NvBackupJob(NvBackupFileStore& files);

}  // namespace varnholt
