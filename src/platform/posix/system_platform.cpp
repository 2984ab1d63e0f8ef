#include "platform/system_platform.h"

#include <filesystem>

#include "platform/install_layout.h"
#include "platform/posix/posix_registry.h"
#include "platform/posix/posix_serial_device.h"
#include "platform/posix/posix_single_instance.h"
#include "platform/posix/state_folder.h"
#include "platform/posix/usb_port_publisher.h"
#include "platform/utf8_path.h"

namespace varnholt {

namespace {

std::string FolderText(const std::filesystem::path& folder) {
    return Utf8FromPath(folder) + "/";
}

// /proc/self/exe names the running binary whatever the current directory is; the current directory
// stands in only when that link cannot be read.
std::filesystem::path ProgramFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path() : program.parent_path();
}

// The folder that holds the install folder: $XDG_DATA_HOME/varnholt, by default
// ~/.local/share/varnholt. The initial update creates it before any backup is written.
std::string NvFolder() {
    const InstallLayout layout = PlatformInstallLayout();
    // Takes the second to last level, so the layout must have at least two.
    return layout.folderLevels[layout.folderLevels.size() - 2] + "/";
}

}  // namespace

SystemPlatform MakeSystemPlatform(Clock& clock) {
    const std::filesystem::path state = StateFolder();
    return {std::make_unique<PosixSerialDeviceFactory>(state, clock),
            std::make_unique<PosixRegistry>(
                std::vector{RegistryFilePath(state), UsbPortsRegistryPath(state)}),
            std::make_unique<PosixSingleInstance>(
                std::vector<std::filesystem::path>{state, PathFromUtf8(NvFolder())}),
            FolderText(ProgramFolder()),
            NvFolder(),
            Utf8FromPath(state / "Logs")};
}

}  // namespace varnholt
