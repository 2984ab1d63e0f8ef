#pragma once

#include <windows.h>

#include <map>

#include "frontend/win32/ui_thread_queue.h"
#include "ui/form.h"
#include "ui/form_description.h"

namespace varnholt {

// The Form of the view logic on the real window: each call runs on the UI thread through the
// queue, addressed to the form dialog's child of that id.
class Win32Form : public Form {
  public:
    Win32Form(UiThreadQueue& queue, HINSTANCE instance);
    ~Win32Form() override;

    // On the UI thread, once both windows exist, the form made in that layout: also gives the
    // logos their pictures.
    void Attach(HWND frame, HWND form, FormLayout layout);

    void SetTitle(const std::string& title) override;
    void SetText(int control, const std::string& text) override;
    void SetEnabled(int control, bool enabled) override;
    void SetProgressRange(int control, int low, int high) override;
    void SetProgressPosition(int control, int position) override;
    bool SetBitmap(int control, int bitmap) override;

  private:
    HWND Control(int id) const { return GetDlgItem(form_, id); }
    bool ShowPicture(HWND picture, int bitmap);

    UiThreadQueue& queue_;
    const HINSTANCE instance_;
    HWND frame_ = nullptr;
    HWND form_ = nullptr;
    std::map<HWND, HBITMAP> shownBitmaps_;  // the last one loaded for each picture
};

}  // namespace varnholt
