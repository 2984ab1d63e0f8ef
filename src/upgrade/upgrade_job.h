#pragma once

#include <functional>

#include "nv/nv_backup_file.h"
#include "nv/nv_identity_guard.h"
#include "nv/nv_restore_mode.h"
#include "platform/process_exit.h"
#include "platform/shared_file_access.h"
#include "worker/line_job.h"

namespace varnholt {

class ActionLog;
class LineContext;

// What the upgrade job uses beside its line and the workbench.
struct UpgradeServices {
    SharedFileAccess& files;
    NvBackupFileStore& nvFiles;
    // The document's NV restore mode, read where the job needs it.
    std::function<NvRestoreMode()> nvRestoreMode;
    // Holds the line transcripts, which the upgrade starts afresh with its header.
    ActionLog& log;
    ProcessExit& processExit;
    // Whether a backup that carries another modem's identity may be restored all the same.
    const NvIdentityConfirmation& confirmIdentity;
};

// The per-line operation "download": its check wants a modem and a complete image set.
LineJob UpgradeJob(UpgradeServices& services);

// The upgrade of one line: from the first autorun switch through the programming of the image
// set to the success box and the end of the process. Every other ending goes through
// FinishLine, so that the line is free again and its transcript is in an ActionLog file.
void RunUpgradeJob(LineContext& context, UpgradeServices& services);

}  // namespace varnholt
