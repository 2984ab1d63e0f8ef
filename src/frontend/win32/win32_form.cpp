/*
 * Carries the view logic's calls onto the UI thread and turns each into a Win32 call on the frame
 * or on a child of the form dialog. Attach has to come first, because it stores the two window
 * handles that the setters use. Attach and SetBitmap both load pictures through ShowPicture, which
 * records the bitmap now shown so that the destructor can delete it.
 */
#include "frontend/win32/win32_form.h"

#include <commctrl.h>

#include "platform/win32/wide_text.h"
#include "ui/form_description.h"

namespace varnholt {

Win32Form::Win32Form(UiThreadQueue& queue, HINSTANCE instance)
    : queue_(queue), instance_(instance) {}

Win32Form::~Win32Form() {
    for (const auto& [control, bitmap] : shownBitmaps_) {
        DeleteObject(bitmap);
    }
}

void Win32Form::Attach(HWND frame, HWND form, FormLayout layout) {
    frame_ = frame;
    form_ = form;
    // The form's children come in the order of its controls.
    HWND child = GetWindow(form_, GW_CHILD);
    // Children and descriptions advance in step, so a control without a picture still uses up its
    // child; the walk ends early if the children run out.
    for (const ControlDescription& control : FormControls(layout)) {
        if (child == nullptr) {
            break;
        }
        if (control.kind == ControlKind::Picture && control.bitmap != 0) {
            ShowPicture(child, control.bitmap);
        }
        child = GetWindow(child, GW_HWNDNEXT);
    }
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
    // PBM_SETRANGE32 takes full 32-bit limits, where PBM_SETRANGE would cut them to 16 bits.
    queue_.Invoke([&] { SendMessageW(Control(control), PBM_SETRANGE32, low, high); });
}

void Win32Form::SetProgressPosition(int control, int position) {
    queue_.Invoke([&] { SendMessageW(Control(control), PBM_SETPOS, position, 0); });
}

bool Win32Form::SetBitmap(int control, int bitmap) {
    bool shown = false;
    // The lambda writes to a local by reference, so the result depends on Invoke returning only
    // after it has run.
    queue_.Invoke([&] { shown = ShowPicture(Control(control), bitmap); });
    return shown;
}

bool Win32Form::ShowPicture(HWND picture, int bitmap) {
    // Greys of the picture take the system's 3D colours.
    auto image = static_cast<HBITMAP>(
        LoadImageW(instance_, MAKEINTRESOURCEW(bitmap), IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS));
    if (image == nullptr) {
        return false;
    }
    auto replaced = reinterpret_cast<HBITMAP>(
        SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(image)));
    HBITMAP& last = shownBitmaps_[picture];
    // The dialog's own first picture goes as well as one of ours.
    if (replaced != nullptr) {
        DeleteObject(replaced);
    }
    // Showing B after A deletes A above and records B here, leaving one bitmap per picture for the
    // destructor.
    last = image;
    return true;
}

}  // namespace varnholt
