#pragma once

#include "frontend/qt/ui_thread.h"
#include "frontend/qt/upgrade_window.h"
#include "ui/form.h"

namespace varnholt {

// The view's controls in the Qt window: every call is carried out on the UI thread while the
// caller waits, and does nothing once the window is closed.
class QtForm : public Form {
  public:
    QtForm(UiThread& ui, UpgradeWindow& window);

    void SetTitle(const std::string& title) override;
    void SetText(int control, const std::string& text) override;
    void SetEnabled(int control, bool enabled) override;
    void SetProgressRange(int control, int low, int high) override;
    void SetProgressPosition(int control, int position) override;
    bool SetBitmap(int control, int bitmap) override;

  private:
    UiThread& ui_;
    UpgradeWindow& window_;
};

}  // namespace varnholt
