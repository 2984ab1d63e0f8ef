#include "imageset/remove_image_set.h"

#include <filesystem>
#include <system_error>

#include "imageset/image_paths.h"
#include "imageset/image_set_table.h"
#include "platform/utf8_path.h"

namespace varnholt {
namespace {

// Only a file of exactly that name goes; a folder that happens to carry the name stays.
void RemoveFile(const std::string& folder, const std::string& fileName) {
    const std::filesystem::path path = PathFromUtf8(JoinPath(folder, fileName));
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
    if (error || !std::filesystem::exists(status) || std::filesystem::is_directory(status))
        return;
    std::filesystem::remove(path, error);
}

}  // namespace

void RemoveImageSet(const InstallLayout& layout,
                    const std::function<void()>& unloadCompanionLibrary) {
    for (const char* name : kFirmwareRemovalOrder)
        RemoveFile(layout.InstallFolder(), name);
    unloadCompanionLibrary();
    RemoveFile(layout.InstallFolder(), layout.companionLibraryName);
}

}  // namespace varnholt
