// varnholt.exe: the operator's window, the upgrade form inside the main frame.
#include <shellapi.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "frontend/win32/operator_window.h"
#include "platform/embedded_resource_source.h"
#include "platform/install_layout.h"
#include "platform/real_clock.h"
#include "platform/system_library_loader.h"
#include "platform/system_local_time.h"
#include "platform/system_platform.h"
#include "platform/system_shared_file_access.h"
#include "platform/utf8_path.h"
#include "platform/win32/wide_text.h"
#include "worker/replug_device.h"

namespace varnholt {
namespace {

constexpr WORD kLanguageId = 1;

// A second instance, a missing install folder and a successful upgrade end the process at once,
// whichever thread asks, without the window's clean-up.
class ImmediateExit : public ProcessExit {
  public:
    void Exit(int exitCode, const std::string&) override {
        ExitProcess(static_cast<UINT>(exitCode));
    }
};

void ShowStartError(const std::string& text) {
    MessageBoxExW(nullptr, WideFromUtf8("varnholt: " + text).c_str(), L"Fel", MB_OK | MB_ICONERROR,
                  kLanguageId);
}

std::optional<std::vector<uint8_t>> ReadDocumentFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

int Run(HINSTANCE instance, const std::vector<std::wstring>& arguments) {
    std::string reason;
    ServiceCode serviceCode;
    if (!ServiceCodeFromEnvironment(serviceCode, reason)) {
        ShowStartError(reason);
        return 2;
    }
    const std::optional<uint16_t> vendorId =
        UsbVendorIdFromSetting(std::getenv("VARNHOLT_USB_VID"), reason);
    if (!vendorId) {
        ShowStartError(reason);
        return 2;
    }
    std::optional<std::vector<uint8_t>> document;
    if (!arguments.empty()) {
        document = ReadDocumentFile(arguments.front());
        if (!document) {
            ShowStartError("cannot read the document file " + Utf8FromWide(arguments.front()));
            return 2;
        }
    }

    RealClock clock;
    SystemPlatform system = MakeSystemPlatform(clock);
    ImmediateExit processExit;
    SystemSharedFileAccess files;
    EmbeddedResourceSource resources;
    SystemLibraryLoader libraries;
    SystemLocalTime localTime;
    OperatorWindow window(
        instance,
        WindowServices{clock, *system.registry, *system.serialDevices, serviceCode, processExit,
                       *system.instances, files, resources, libraries, localTime,
                       PlatformInstallLayout(), system.programFolder, system.nvFolder,
                       Utf8FromPath(std::filesystem::current_path()), ReplugDeviceText(*vendorId)});
    if (!window.Open(document ? &*document : nullptr, reason)) {
        if (!reason.empty()) {
            ShowStartError(reason);
            return 2;
        }
        return 0;
    }
    return window.Run();
}

}  // namespace
}  // namespace varnholt

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> arguments;
    for (int i = 1; i < count; ++i) {
        arguments.emplace_back(words[i]);
    }
    LocalFree(words);
    return varnholt::Run(instance, arguments);
}
