/*
 * Turns each call of the view into a small piece of work that UiThread runs on the UI thread,
 * where the control is looked up by id and changed. Because Invoke returns only when the work has
 * run or was dropped, the lambdas can capture the caller's arguments by reference. An id that is
 * unknown, or belongs to a kind of widget the call does not fit, leaves the window unchanged.
 */
#include "frontend/qt/qt_form.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

namespace varnholt {

QtForm::QtForm(UiThread& ui, UpgradeWindow& window) : ui_(ui), window_(window) {}

void QtForm::SetTitle(const std::string& title) {
    ui_.Invoke([&] { window_.setWindowTitle(QString::fromStdString(title)); });
}

void QtForm::SetText(int control, const std::string& text) {
    ui_.Invoke([&] {
        QWidget* widget = window_.Control(control);
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            label->setText(QString::fromStdString(text));
        } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
            button->setText(QString::fromStdString(text));
        }
    });
}

void QtForm::SetEnabled(int control, bool enabled) {
    ui_.Invoke([&] {
        if (QWidget* widget = window_.Control(control)) {
            widget->setEnabled(enabled);
        }
    });
}

void QtForm::SetProgressRange(int control, int low, int high) {
    ui_.Invoke([&] {
        if (auto* bar = qobject_cast<QProgressBar*>(window_.Control(control))) {
            bar->setRange(low, high);
        }
    });
}

void QtForm::SetProgressPosition(int control, int position) {
    ui_.Invoke([&] {
        // With a range of 0 to 100, a position of 120 is shown as 100 and -5 as 0.
        if (auto* bar = qobject_cast<QProgressBar*>(window_.Control(control))) {
            // Qt ignores a value outside the range; a Windows bar shows it full or empty.
            bar->setValue(std::clamp(position, bar->minimum(), bar->maximum()));
        }
    });
}

bool QtForm::SetBitmap(int control, int bitmap) {
    // Stays false when the work is dropped, the control is no label or the picture cannot be
    // loaded.
    bool loaded = false;
    ui_.Invoke([&] {
        auto* picture = qobject_cast<QLabel*>(window_.Control(control));
        const QPixmap pixmap = UpgradeWindow::Bitmap(bitmap);
        if (picture != nullptr && !pixmap.isNull()) {
            picture->setPixmap(pixmap);
            loaded = true;
        }
    });
    return loaded;
}

}  // namespace varnholt
