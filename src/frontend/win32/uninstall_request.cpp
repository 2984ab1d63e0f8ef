/*
 * Closes the line's port and launches the uninstaller on a separate thread, so the UI thread is
 * not held up by the wait. Start admits one run at a time, and the destructor waits for a run in
 * progress.
 */
#include "frontend/win32/uninstall_request.h"

#include <shellapi.h>

#include <filesystem>

#include "platform/utf8_path.h"
#include "platform/win32/wide_text.h"

namespace varnholt {

namespace {

constexpr char kUninstallerName[] = "UnInstallAll.exe";
constexpr uint32_t kPortReleaseWaitMs = 1500;
constexpr int kLine = 0;  // the line this edition starts

}  // namespace

UninstallRequest::UninstallRequest(Workbench& bench, MessageBoxes& boxes, std::string programFolder)
    : bench_(bench), boxes_(boxes), programFolder_(std::move(programFolder)) {}

UninstallRequest::~UninstallRequest() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

void UninstallRequest::Start(HWND owner) {
    if (running_.exchange(true)) {
        return;
    }
    // A finished run leaves its thread joinable, and assigning over a joinable std::thread
    // terminates the program.
    if (thread_.joinable()) {
        thread_.join();
    }
    thread_ = std::thread([this, owner] {
        Run(owner);
        running_ = false;
    });
}

void UninstallRequest::Run(HWND owner) {
    LineContext& line = bench_.Line(kLine);
    PausableThread* search = bench_.SearchThread(kLine);
    // The port belongs to the line's job while one runs; otherwise to its search thread, which
    // is held while the port is closed.
    const bool idle = !line.IsBusy();
    // A search that was already paused is left alone, so that the end of this method does not
    // resume what someone else had stopped.
    const bool hold = idle && search != nullptr && !search->IsPaused();
    if (hold) {
        search->Pause();
    }
    if (idle && line.Link().Port().IsOpen()) {
        line.Link().Port().Close();
    }
    bench_.TheClock().Sleep(kPortReleaseWaitMs);
    const std::string path = programFolder_ + kUninstallerName;
    std::error_code error;
    // With the error_code argument a failed lookup does not throw; it counts as a missing file.
    if (!std::filesystem::is_regular_file(PathFromUtf8(path), error)) {
        boxes_.Show("Avinstallationsprogrammet finns inte: " + path, "Fel", BoxIcon::Error,
                    BoxButtons::Ok);
    } else {
        ShellExecuteW(owner, L"open", WideFromUtf8(path).c_str(), nullptr, nullptr,
                      SW_SHOWMAXIMIZED);
    }
    if (hold) {
        search->Resume();
    }
}

}  // namespace varnholt
