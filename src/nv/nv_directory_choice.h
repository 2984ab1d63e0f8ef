#pragma once

#include "platform/folder_browser.h"
#include "worker/workbench.h"

namespace varnholt {

enum class NvDirectoryChoice {
    Chosen,
    Cancelled,
    // The folder's name, or a backup file's name in it, does not fit its field of the line
    // record; shortening it would send the backups elsewhere, so nothing changes.
    TooLong,
};

// Lets the operator choose the folder of every line's NV backup file. The name is stored as
// chosen. The caller then shows line 0's NV directory, whatever the choice.
NvDirectoryChoice ChooseNvDirectory(FolderBrowser& browser, Workbench& bench);

}  // namespace varnholt
