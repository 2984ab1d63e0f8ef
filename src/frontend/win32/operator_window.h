#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frontend/win32/ui_thread_queue.h"
#include "frontend/win32/uninstall_request.h"
#include "frontend/win32/win32_form.h"
#include "frontend/win32/win32_message_boxes.h"
#include "link/service_code.h"
#include "ui/application.h"
#include "ui/form_description.h"

namespace varnholt {

// Everything the window program is built around; the test gives it a simulated modem and the
// virtual clock, the program the system's ports and registry.
struct WindowServices {
    Clock& clock;
    Registry& registry;
    SerialDeviceFactory& devices;
    const ServiceCode& serviceCode;
    ProcessExit& processExit;
    SingleInstance& instances;
    SharedFileAccess& files;
    ResourceSource& resources;
    LibraryLoader& libraries;
    LocalTimeSource& localTime;
    InstallLayout layout;
    std::string programFolder;  // ends with a backslash; the uninstaller's folder
    std::string logFolder;
    std::string replugDeviceText;
    FormLayout formLayout = FormLayout::Operator;
};

// The main frame with the upgrade form inside it, and the application behind them. Created,
// run and destroyed on one thread, which becomes the UI thread.
class OperatorWindow {
  public:
    static constexpr UINT kUninstallRequest = WM_USER + 1;

    OperatorWindow(HINSTANCE instance, WindowServices services);
    // Running jobs end before the window's objects go.
    ~OperatorWindow();
    OperatorWindow(const OperatorWindow&) = delete;
    OperatorWindow& operator=(const OperatorWindow&) = delete;

    // Gives the new application its document, asking through the window's boxes what must be
    // asked: the reason when it is refused.
    using DocumentOpener = std::function<std::string(Application&, MessageBoxes&)>;

    // Creates the frame and the form, the application with its document, and runs the view's
    // initial update; then shows the window. False with the reason when something is refused,
    // false with an empty reason when the process has been ended.
    bool Open(const DocumentOpener& openDocument, std::string& refused);
    // The message loop, until the window has closed.
    int Run();

    HWND Frame() const { return frame_; }
    HWND FormWindow() const { return form_; }
    Application& App() { return *app_; }

  private:
    static LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static INT_PTR CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool CreateWindows();
    const FormDescription& Description() const { return UpgradeForm(services_.formLayout); }
    void SetFonts();
    void FitFrameToForm();
    void OnCloseRequest();
    void OnCommand(int control);
    void OnUninstallRequest();

    const HINSTANCE instance_;
    WindowServices services_;
    UiThreadQueue queue_;
    Win32Form formControls_;
    Win32MessageBoxes boxes_;
    std::unique_ptr<Application> app_;
    std::unique_ptr<UninstallRequest> uninstall_;
    HWND frame_ = nullptr;
    HWND form_ = nullptr;
    HFONT headingFont_ = nullptr;
    bool closeAsked_ = false;
};

}  // namespace varnholt
