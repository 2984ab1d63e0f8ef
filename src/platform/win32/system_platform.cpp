/*
 * Assembles the Windows serial ports, registry and instance token with the program's folders,
 * found from the executable's own path rather than the working directory.
 */
#include "platform/system_platform.h"

#include <windows.h>

#include <filesystem>

#include "platform/utf8_path.h"
#include "platform/win32/win32_registry.h"
#include "platform/win32/win32_serial_device.h"
#include "platform/win32/win32_single_instance.h"

namespace varnholt {

namespace {

// The program's drive and folder, ending with a backslash.
std::string ProgramFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return Utf8FromPath(std::filesystem::path(path).parent_path()) + "\\";
}

}  // namespace

SystemPlatform MakeSystemPlatform(Clock& clock) {
    const std::string folder = ProgramFolder();
    // Filled in member order: the folder serves as program folder and as NV folder. The log folder
    // is fixed from the working directory at this call and ends without a separator.
    return {std::make_unique<Win32SerialDeviceFactory>(clock),
            std::make_unique<Win32Registry>(),
            std::make_unique<Win32SingleInstance>(),
            folder,
            folder,
            JoinPath(Utf8FromPath(std::filesystem::current_path()), "Logs")};
}

}  // namespace varnholt
