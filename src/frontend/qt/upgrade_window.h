#pragma once

#include <QWidget>
#include <functional>
#include <map>
#include <vector>

#include "ui/form_description.h"

namespace varnholt {

// The main window with the upgrade form in it, laid out from the form description alone in one
// of its layouts: every control exists, the visible ones at their dialog-unit places converted
// with the form font's base units, the others hidden. Fixed size, no menu, no minimize or
// maximize box.
class UpgradeWindow : public QWidget {
  public:
    explicit UpgradeWindow(FormLayout layout = FormLayout::Operator);

    // The control of that id; null for an id the form does not have.
    QWidget* Control(int id) const;
    // The control made for the form description's control at that index.
    QWidget* ControlAt(size_t index) const { return made_.at(index); }
    // The form's picture of that bitmap resource; a null pixmap when it cannot be loaded.
    static QPixmap Bitmap(int bitmap);

    // START or another line's start button, by line number.
    std::function<void(int line)> onStart;
    // A line's stop button, by line number.
    std::function<void(int line)> onStop;
    // Asked when the window is to close; false keeps it open.
    std::function<bool()> onCloseRequest;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    QWidget* MakeControl(const ControlDescription& control);
    void ConnectButton(int id, int line, std::function<void(int)> UpgradeWindow::*handler);

    std::vector<QWidget*> made_;  // in the form description's order
    std::map<int, QWidget*> controls_;
};

}  // namespace varnholt
