#pragma once

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "worker/message_boxes.h"
#include "worker/workbench.h"

namespace varnholt {

// The answer to WM_USER+1: frees line 0's DIAG port, waits, and opens UnInstallAll.exe from
// the program's own folder, never from the current folder, where a planted file must not run.
// It runs on a thread of its own, since holding the search thread means waiting for it, and the
// UI thread never waits for another thread.
class UninstallRequest {
  public:
    UninstallRequest(Workbench& bench, MessageBoxes& boxes, std::string programFolder);
    // Waits for a request still under way.
    ~UninstallRequest();
    UninstallRequest(const UninstallRequest&) = delete;
    UninstallRequest& operator=(const UninstallRequest&) = delete;

    // A request while one is under way is the same request.
    void Start(HWND owner);

  private:
    void Run(HWND owner);

    Workbench& bench_;
    MessageBoxes& boxes_;
    const std::string programFolder_;
    std::thread thread_;
    std::atomic<bool> running_{false};
};

}  // namespace varnholt
