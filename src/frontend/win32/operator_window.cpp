#include "frontend/win32/operator_window.h"

#include <commctrl.h>

#include <cstdlib>

#include "frontend/win32/form_template.h"
#include "platform/win32/wide_text.h"
#include "ui/form_description.h"

namespace varnholt {

namespace {

constexpr wchar_t kFrameClass[] = L"VarnholtMainFrame";
constexpr int kDesignDpi = 96;
constexpr int kPointsPerInch = 72;

DWORD FrameStyle(const FrameDescription& frame) {
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    if (frame.sizingBorder) {
        style |= WS_THICKFRAME;
    }
    if (frame.minimizeBox) {
        style |= WS_MINIMIZEBOX;
    }
    if (frame.maximizeBox) {
        style |= WS_MAXIMIZEBOX;
    }
    if (frame.scrollBars) {
        style |= WS_VSCROLL | WS_HSCROLL;
    }
    return style;
}

// The program's own icon at the size the system asks for; a program without it (a test) shows the
// system's application icon.
HICON ProgramIcon(HINSTANCE instance, int widthMetric, int heightMetric) {
    constexpr WORD kProgramIconId = 1;  // as in icon.rc
    auto* icon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kProgramIconId),
                                               IMAGE_ICON, GetSystemMetrics(widthMetric),
                                               GetSystemMetrics(heightMetric), LR_DEFAULTCOLOR));
    return icon != nullptr ? icon : LoadIconW(nullptr, MAKEINTRESOURCEW(32512));
}

bool RegisterFrameClass(HINSTANCE instance) {
    WNDCLASSEXW frameClass{};
    frameClass.cbSize = sizeof frameClass;
    frameClass.lpfnWndProc = DefWindowProcW;
    frameClass.hInstance = instance;
    frameClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
    frameClass.hIcon = ProgramIcon(instance, SM_CXICON, SM_CYICON);
    frameClass.hIconSm = ProgramIcon(instance, SM_CXSMICON, SM_CYSMICON);
    frameClass.hbrBackground = GetSysColorBrush(COLOR_3DFACE);
    frameClass.lpszClassName = kFrameClass;
    return RegisterClassExW(&frameClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

// The queue takes the constructing thread as its UI thread, so the object must be made on the
// thread that will call Open and Run. services_ has to be declared before queue_, which is built
// from its clock.
OperatorWindow::OperatorWindow(HINSTANCE instance, WindowServices services)
    : instance_(instance),
      services_(std::move(services)),
      queue_(services_.clock),
      formControls_(queue_, instance) {}

// The order matters. Closing the queue first releases threads that wait in Invoke, which could
// otherwise never finish while this thread waits for them. The uninstall request goes before the
// application because it holds a reference to the application's bench and joins its thread when
// destroyed. The frame may already be gone after a normal close, hence the IsWindow test; the
// heading font is deleted only after the controls that use it.
OperatorWindow::~OperatorWindow() {
    queue_.Close();
    boxes_.SetOwner(nullptr);
    if (frame_ != nullptr && IsWindow(frame_)) {
        DestroyWindow(frame_);
    }
    uninstall_.reset();
    app_.reset();
    if (headingFont_ != nullptr) {
        DeleteObject(headingFont_);
    }
}

bool OperatorWindow::Open(const DocumentOpener& openDocument, std::string& refused) {
    if (!CreateWindows()) {
        refused = "the window cannot be created (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    app_ = std::make_unique<Application>(
        services_.clock, services_.registry, services_.devices, services_.serviceCode,
        ViewServices{formControls_, boxes_, services_.processExit, services_.instances,
                     services_.files, services_.resources, services_.libraries, services_.localTime,
                     services_.layout, services_.logFolder, services_.replugDeviceText});
    refused = openDocument(*app_, boxes_);
    if (!refused.empty()) {
        return false;
    }
    uninstall_ =
        std::make_unique<UninstallRequest>(app_->Doc().Bench(), boxes_, services_.programFolder);
    if (!app_->View().InitialUpdate()) {
        return false;
    }
    ShowWindow(frame_, SW_SHOWNORMAL);
    UpdateWindow(frame_);
    return true;
}

bool OperatorWindow::CreateWindows() {
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                        ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    if (!RegisterFrameClass(instance_)) {
        return false;
    }
    const FormDescription& description = Description();
    frame_ = CreateWindowExW(0, kFrameClass, WideFromUtf8(description.title).c_str(),
                             FrameStyle(description.frame), CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance_, nullptr);
    if (frame_ == nullptr) {
        return false;
    }
    // The pointer is stored before FrameProc is installed, because FrameProc uses it without a
    // null check. Swapping these two lines would let a message reach it with no object.
    SetWindowLongPtrW(frame_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(frame_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FrameProc));
    boxes_.SetOwner(frame_);

    const std::vector<uint32_t> form = BuildFormTemplate(services_.formLayout);
    // The object pointer travels as the creation parameter and comes back in WM_INITDIALOG, where
    // FormProc stores it.
    form_ = CreateDialogIndirectParamW(instance_, reinterpret_cast<LPCDLGTEMPLATEW>(form.data()),
                                       frame_, &FormProc, reinterpret_cast<LPARAM>(this));
    if (form_ == nullptr) {
        return false;
    }
    SetFonts();
    formControls_.Attach(frame_, form_, services_.formLayout);
    // Until this call the queue has no window and drops the work it is given, so it is opened once
    // the form is attached.
    queue_.Open(frame_);
    FitFrameToForm();
    return true;
}

void OperatorWindow::SetFonts() {
    const FormDescription& form = Description();
    // The heading's height is given for 96 DPI, where the form's font is 9 points = 12 pixels;
    // it grows with the form's font, which the dialog manager made for the window's DPI, so that
    // a heading never ends up smaller than the text below it.
    LOGFONTW formFont{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(form_, WM_GETFONT, 0, 0)), sizeof formFont,
               &formFont);
    // Scales the heading by the form font's real pixel height over its height at 96 DPI. With 9
    // points the divisor is 9 * 96 / 72 = 12; a form font of height -18 then turns a heading
    // height of 20 into 20 * 18 / 12 = 30. std::abs is needed because lfHeight is negative when it
    // gives the character height.
    const int height = MulDiv(form.headingFontHeight, std::abs(formFont.lfHeight),
                              MulDiv(form.fontPoints, kDesignDpi, kPointsPerInch));
    // WM_SETFONT does not hand over ownership, so the font stays with this object until its
    // destructor deletes it.
    headingFont_ =
        CreateFontW(height, 0, 0, 0, form.headingFontWeight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                    DEFAULT_PITCH | FF_SWISS, WideFromUtf8(form.headingFontName).c_str());
    for (const ControlDescription& control : FormControls(services_.formLayout)) {
        if (control.font == ControlFont::Heading) {
            SendDlgItemMessageW(form_, control.id, WM_SETFONT,
                                reinterpret_cast<WPARAM>(headingFont_), TRUE);
        }
    }
}

// Sizes the frame from the form, not the form from the frame. AdjustWindowRectEx moves the left
// and top edges below zero, so the outer size is a difference: a client width of 400 with borders
// of 8 gives -8 to 408, which is 416.
void OperatorWindow::FitFrameToForm() {
    RECT form{};
    GetWindowRect(form_, &form);
    RECT frame{0, 0, form.right - form.left, form.bottom - form.top};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(frame_, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(frame_, GWL_EXSTYLE)));
    SetWindowPos(frame_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(form_, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// IsDialogMessageW comes first so that Tab and the other dialog keys work in the form; a message
// it has handled must not be dispatched again. The test for > 0 ends the loop on WM_QUIT (0) and
// also on an error (-1).
int OperatorWindow::Run() {
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!IsDialogMessageW(form_, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return static_cast<int>(message.wParam);
}

LRESULT CALLBACK OperatorWindow::FrameProc(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
    auto* self = reinterpret_cast<OperatorWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
        case UiThreadQueue::kRunMessage:
            self->queue_.RunPending();
            return 0;
        case WM_GETMINMAXINFO: {
            auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
            // Lifts the system's minimum size and limits the frame to the primary screen.
            limits->ptMinTrackSize = {0, 0};
            limits->ptMaxTrackSize = {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
            return 0;
        }
        case WM_CLOSE:
            // Returning without DefWindowProcW keeps the frame open, since the default handling
            // would destroy it before the user has answered.
            self->OnCloseRequest();
            return 0;
        case WM_DESTROY:
            self->boxes_.SetOwner(nullptr);
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

// Messages such as WM_SETFONT arrive before WM_INITDIALOG has stored the pointer; the null test
// leaves those to the dialog manager. Returning FALSE from WM_INITDIALOG keeps it from setting the
// focus itself.
INT_PTR CALLBACK OperatorWindow::FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        return FALSE;
    }
    auto* self = reinterpret_cast<OperatorWindow*>(GetWindowLongPtrW(window, DWLP_USER));
    if (self == nullptr) {
        return FALSE;
    }
    switch (message) {
        case WM_COMMAND:
            // Enter and Escape also come through here, as IDOK and IDCANCEL with a notification
            // code of 0, which equals BN_CLICKED. OnCommand ignores them unless a line's button
            // has that id.
            if (HIWORD(wParam) == BN_CLICKED) {
                self->OnCommand(LOWORD(wParam));
            }
            return TRUE;
        case kUninstallRequest:
            self->OnUninstallRequest();
            return TRUE;
        default:
            return FALSE;
    }
}

// Finds the line by comparing the id with the start and stop buttons of each line. The form exists
// before the application does, so a command that comes too early is dropped.
void OperatorWindow::OnCommand(int control) {
    if (!app_) {
        return;
    }
    for (int line = 0; line < kLineCount; ++line) {
        if (ControlsOfLine(line).startButton == control) {
            app_->View().StartLine(line);
        } else if (ControlsOfLine(line).stopButton == control) {
            app_->Doc().Bench().RequestStop(line);
        }
    }
}

void OperatorWindow::OnCloseRequest() {
    // A second close request while the question is open is the same request.
    if (closeAsked_ || !app_) {
        return;
    }
    // CloseRequest may show a box, whose modal loop goes on dispatching messages to the frame. A
    // second WM_CLOSE can thus get here before the first call has returned, and the flag stops it.
    closeAsked_ = true;
    const bool close = app_->CloseRequest(boxes_);
    closeAsked_ = false;
    if (close) {
        // Waiting threads are released before the frame goes. Destroying it sends WM_DESTROY,
        // which posts the quit message that ends Run; the application itself lives on until the
        // destructor.
        queue_.Close();
        DestroyWindow(frame_);
    }
}

void OperatorWindow::OnUninstallRequest() {
    if (uninstall_) {
        uninstall_->Start(frame_);
    }
}

}  // namespace varnholt
