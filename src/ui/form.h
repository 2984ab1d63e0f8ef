#pragma once

#include <string>

namespace varnholt {

// The window's controls as the view logic sees them, addressed by control id. A front end
// implements it and carries every call out on its own UI thread while the caller waits, so any
// thread may call it.
class Form {
  public:
    virtual ~Form() = default;

    virtual void SetTitle(const std::string& title) = 0;
    virtual void SetText(int control, const std::string& text) = 0;
    virtual void SetEnabled(int control, bool enabled) = 0;
    virtual void SetProgressRange(int control, int low, int high) = 0;
    virtual void SetProgressPosition(int control, int position) = 0;
    // False when the picture's image cannot be loaded; the picture then stays as it was.
    virtual bool SetBitmap(int control, int bitmap) = 0;
};

}  // namespace varnholt
