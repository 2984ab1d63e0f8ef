#pragma once

#include <functional>

#include "nv/nv_backup_file.h"
#include "nv/nv_identity_guard.h"
#include "nv/nv_restore_mode.h"
#include "worker/line_job.h"

namespace varnholt {

// The per-line operation "Restore NV", under the program's NV restore mode at the time the job
// runs. Its check refuses a line without a modem or an NV directory. A backup of another modem
// is written only when the operator confirms it.
LineJob NvRestoreJob(NvBackupFileStore& files, std::function<NvRestoreMode()> mode,
                     const NvIdentityConfirmation& confirm);

}  // namespace varnholt
