// varnholt.exe: the operator's window, the upgrade form inside the main frame.
#include <windows.h>

#include <shellapi.h>

#include <CLI/CLI.hpp>

#include <filesystem>

#include "frontend/program_start.h"
#include "frontend/win32/operator_window.h"
#include "platform/embedded_resource_source.h"
#include "platform/system_library_loader.h"
#include "platform/system_local_time.h"
#include "platform/system_shared_file_access.h"
#include "platform/utf8_path.h"
#include "platform/win32/wide_text.h"
#include "worker/replug_device.h"

namespace varnholt {
namespace {

// Applies to the box's button captions, which follow the user's default language whatever language
// the text is in.
constexpr WORD kLanguageId = MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT);

}  // namespace

// A window program has no console: what stops it before the window opens is said in a box.
void ShowStartError(const std::string& text) {
    MessageBoxExW(nullptr, WideFromUtf8("varnholt: " + text).c_str(), L"Fel", MB_OK | MB_ICONERROR,
                  kLanguageId);
}

namespace {

// A second instance, a missing install folder and a successful upgrade end the process at once,
// whichever thread asks, without the window's clean-up.
class ImmediateExit : public ProcessExit {
  public:
    // ExitProcess does not return and stops the other threads, so no destructor of the objects in
    // Run is reached. The reason is dropped here.
    void Exit(int exitCode, const std::string&) override {
        ExitProcess(static_cast<UINT>(exitCode));
    }
};

int Run(HINSTANCE instance, const ProgramOptions& options) {
    std::string reason;
    ProgramBasis basis(options);
    if (!basis.Start(ShowStartError, reason)) {
        ShowStartError(reason);
        return 2;
    }
    ImmediateExit processExit;
    SystemSharedFileAccess files;
    EmbeddedResourceSource resources;
    SystemLibraryLoader libraries;
    SystemLocalTime localTime;
    OperatorWindow window(
        instance,
        WindowServices{basis.clock, basis.modem.TheRegistry(), basis.modem.Devices(),
                       basis.settings.serviceCode, processExit, *basis.system.instances, files,
                       resources, libraries, localTime, basis.layout, basis.system.programFolder,
                       basis.system.logFolder, ReplugDeviceText(basis.settings.vendorId),
                       LayoutForLines(options.lines)});
    const auto openDocument = [&](Application& application, MessageBoxes& question) {
        return OpenDocument(application, options, basis, question);
    };
    if (!window.Open(openDocument, reason)) {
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
    // CLI11 takes the arguments last first.
    std::vector<std::string> arguments;
    for (int i = count - 1; i >= 1; --i) {
        arguments.push_back(varnholt::Utf8FromWide(words[i]));
    }
    LocalFree(words);

    varnholt::ProgramOptions options;
    CLI::App app{"Varnholt upgrades the firmware of an MSM6246 USB modem and keeps its NV items.",
                 "varnholt"};
    varnholt::AddSimulateOptions(app, options);
    varnholt::AddLinesOption(app, options);
    varnholt::AddLineOperationOptions(app, options.line);
    app.add_option("document", options.documentFile, "a document file of eight line records");
    try {
        app.parse(arguments);
    } catch (const CLI::CallForHelp&) {
        varnholt::ShowStartError(app.help());
        return 0;
    } catch (const CLI::ParseError& error) {
        varnholt::ShowStartError(error.what());
        return 2;
    }
    return varnholt::Run(instance, options);
}
