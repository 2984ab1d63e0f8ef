#pragma once

#include <QWidget>

#include "frontend/qt/ui_thread.h"
#include "worker/message_boxes.h"

namespace varnholt {

// Message boxes owned by the main window, shown on the UI thread for whichever thread asks. While
// one is open the UI thread keeps serving display calls. Once the window is closed a box is not
// shown and gets the careful answer (No, or OK).
class QtMessageBoxes : public MessageBoxes {
  public:
    QtMessageBoxes(UiThread& ui, QWidget& owner);
    BoxAnswer Show(const std::string& text, const std::string& caption, BoxIcon icon,
                   BoxButtons buttons) override;
    BoxAnswer ShowOfLine(int line, const std::string& text, const std::string& caption,
                         BoxIcon icon, BoxButtons buttons) override;

  private:
    UiThread& ui_;
    QWidget& owner_;
};

}  // namespace varnholt
