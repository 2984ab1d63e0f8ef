#pragma once

#include <string>
#include <vector>

namespace varnholt {

// Where the image set is written. The folder levels run from the outermost one that the program
// may have to create to the install folder itself; each is created only once its parent exists.
struct InstallLayout {
    std::vector<std::string> folderLevels;
    std::string companionLibraryName;  // ResetUSB.dll or ResetUSB.so

    const std::string& InstallFolder() const { return folderLevels.back(); }
};

// Windows: "C:\Program Files\Windows Service\HOLLINnewversion" with its two parents.
// POSIX: $XDG_DATA_HOME/varnholt/HOLLINnewversion, by default under ~/.local/share.
InstallLayout PlatformInstallLayout();

}  // namespace varnholt
