#pragma once

#include <windows.h>

#include <atomic>

#include "worker/message_boxes.h"

namespace varnholt {

// MessageBoxExW in the user's language, owned by the main frame while it exists, shown on the
// calling thread: a worker's box runs its own modal loop, and one on the UI thread keeps
// serving the display calls of other threads.
class Win32MessageBoxes : public MessageBoxes {
  public:
    void SetOwner(HWND owner) { owner_ = owner; }
    BoxAnswer Show(const std::string& text, const std::string& caption, BoxIcon icon,
                   BoxButtons buttons) override;
    // Each line's box lies its own step away from where Windows puts it, and a failure box stays
    // above every other window, so that no success box of another line hides it.
    BoxAnswer ShowOfLine(int line, const std::string& text, const std::string& caption,
                         BoxIcon icon, BoxButtons buttons) override;

  private:
    BoxAnswer Open(const std::string& text, const std::string& caption, BoxIcon icon,
                   BoxButtons buttons, UINT extraStyle);

    std::atomic<HWND> owner_ = nullptr;
};

}  // namespace varnholt
