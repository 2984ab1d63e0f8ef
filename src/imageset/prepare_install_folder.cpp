/*
 * Makes the install folder ready for extraction, ending the process through ProcessExit if it
 * cannot.
 */
#include "imageset/prepare_install_folder.h"

#include "imageset/folder_operations.h"
#include "imageset/image_paths.h"

namespace varnholt {

bool PrepareInstallFolder(const InstallLayout& layout, ProcessExit& exit) {
    // Parents must come first in folderLevels, since EnsureDirectory creates one level only.
    for (const std::string& level : layout.folderLevels) {
        if (!EnsureDirectory(level)) {
            exit.Exit(kExitNoInstallFolder, "Cannot create the install folder " + level);
            return false;
        }
    }
    // RecordImagePaths relies on this having been checked.
    if (!FitsLineRecord(layout.InstallFolder())) {
        exit.Exit(kExitNoInstallFolder, "The install folder " + layout.InstallFolder() +
                                            " is too long for the image paths of a line record");
        return false;
    }
    return true;
}

}  // namespace varnholt
