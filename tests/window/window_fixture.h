#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "frontend/win32/operator_window.h"
#include "platform/memory_resource_source.h"
#include "platform/system_shared_file_access.h"
#include "platform/virtual_clock.h"
#include "platform/win32/win32_single_instance.h"
#include "sim/in_process_serial.h"
#include "sim/modem_bus.h"
#include "support/fixed_local_time.h"
#include "support/program_doubles.h"
#include "support/temp_folder.h"

namespace varnholt {

// A message box of this process as the operator sees it.
struct OpenBox {
    HWND window;
    std::string caption;
    std::string text;
};

// The real window on its own UI thread, around an in-process simulated modem on the virtual
// clock. The test's thread plays the operator: it reads the windows and sends them messages.
class WindowFixture : public testing::Test {
  protected:
    // The modem starts where the given state leaves it: in its firmware, or stuck half-way
    // through an upgrade.
    explicit WindowFixture(sim::StartIn startIn = sim::StartIn::Firmware);
    ~WindowFixture() override;

    // Opens the window and waits until Open has returned; false when it did not open.
    bool OpenWindow();
    // The same in two steps, for an Open that waits for the operator.
    void StartWindow();
    bool AwaitOpened();
    // Closes the window as its close box does, answering a close question with Yes.
    void CloseWindow();

    HWND Frame() const { return frame_; }
    HWND Form() const { return form_; }
    HWND Control(int id) const { return GetDlgItem(form_, id); }
    static std::string TextOf(HWND window);

    // Polls in real time until the condition holds; false after the time-out.
    static bool WaitUntil(const std::function<bool()>& condition,
                          std::chrono::milliseconds timeout = std::chrono::seconds(60));
    // The first message box of this process that is open now.
    static std::optional<OpenBox> FindBox();
    std::optional<OpenBox> AwaitBox(std::chrono::milliseconds timeout = std::chrono::seconds(60));
    // Presses a button of a box (IDOK, IDYES, IDNO) and waits until the box has gone.
    static void Answer(const OpenBox& box, int button);

    std::vector<int> Exits();

    // With VARNHOLT_SCREENSHOTS set to a folder, writes NAME.bmp there: the screen under the
    // frame and any open box. Virtual time stands still meanwhile, so the picture is of one
    // moment.
    void Screenshot(const std::string& name);

    TempFolder temp_;
    const std::filesystem::path installFolder_ = temp_.Path() / "HOLLINnewversion";
    const std::filesystem::path programFolder_ = temp_.Path() / "program";
    VirtualClock clock_;
    MemoryRegistry registry_;
    sim::ModemBus bus_{clock_, registry_};
    sim::InProcessSerialFactory ports_{bus_};
    sim::ModemConfig modemConfig_;
    std::optional<sim::ModemBus::Modem> modem_;
    Win32SingleInstance instances_;
    // Set before the window opens: its layout, and a change to the new document.
    FormLayout layout_ = FormLayout::Operator;
    std::function<void(CVarnholtDoc&)> changeDocument_;

  private:
    class RecordingExit : public ProcessExit {
      public:
        void Exit(int exitCode, const std::string&) override;
        std::mutex mutex;
        std::vector<int> codes;
    };
    void RunUiThread();

    MemoryResourceSource resources_;
    SystemSharedFileAccess files_;
    NoLibraries libraries_;
    FixedLocalTime localTime_;
    ServiceCode serviceCode_;
    RecordingExit exit_;

    std::thread ui_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool opened_ = false;
    bool openResult_ = false;
    HWND frame_ = nullptr;
    HWND form_ = nullptr;
};

}  // namespace varnholt
