#pragma once

#include "platform/install_layout.h"
#include "platform/process_exit.h"

namespace varnholt {

// Creates the install folder level by level. When a level cannot be created, or the folder is
// too long for the paths of a line record, the process ends with kExitNoInstallFolder before
// anything is extracted; the reason goes to the process exit for the front end to show or not.
// False once the process has been ended.
bool PrepareInstallFolder(const InstallLayout& layout, ProcessExit& exit);

}  // namespace varnholt
