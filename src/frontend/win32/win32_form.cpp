#include "frontend/win32/win32_form.h"

#include <commctrl.h>

#include "platform/win32/wide_text.h"

namespace varnholt {

Win32Form::Win32Form(UiThreadQueue& queue, HINSTANCE instance)
    : queue_(queue), instance_(instance) {}

Win32Form::~Win32Form() {
    for (const auto& [control, bitmap] : shownBitmaps_) {
        DeleteObject(bitmap);
    }
}

void Win32Form::Attach(HWND frame, HWND form) {
    frame_ = frame;
    form_ = form;
}

void Win32Form::SetTitle(const std::string& title) {
    queue_.Invoke([&] { SetWindowTextW(frame_, WideFromUtf8(title).c_str()); });
}

void Win32Form::SetText(int control, const std::string& text) {
    queue_.Invoke([&] { SetWindowTextW(Control(control), WideFromUtf8(text).c_str()); });
}

void Win32Form::SetEnabled(int control, bool enabled) {
    queue_.Invoke([&] { EnableWindow(Control(control), enabled ? TRUE : FALSE); });
}

void Win32Form::SetProgressRange(int control, int low, int high) {
    queue_.Invoke([&] { SendMessageW(Control(control), PBM_SETRANGE32, low, high); });
}

void Win32Form::SetProgressPosition(int control, int position) {
    queue_.Invoke([&] { SendMessageW(Control(control), PBM_SETPOS, position, 0); });
}

bool Win32Form::SetBitmap(int control, int bitmap) {
    bool shown = false;
    queue_.Invoke([&] {
        // Greys of the picture take the system's 3D colours.
        auto image = static_cast<HBITMAP>(LoadImageW(instance_, MAKEINTRESOURCEW(bitmap),
                                                     IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS));
        if (image == nullptr) {
            return;
        }
        SendMessageW(Control(control), STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(image));
        HBITMAP& last = shownBitmaps_[control];
        if (last != nullptr) {
            DeleteObject(last);
        }
        last = image;
        shown = true;
    });
    return shown;
}

}  // namespace varnholt
