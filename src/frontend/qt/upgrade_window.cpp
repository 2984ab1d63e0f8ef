/*
 * Builds the fixed-size form from its description: each control becomes a Qt widget, placed by
 * converting dialog units to pixels with the base units of the form's font, and those with an id
 * are filed in controls_ for Control to find. Start and stop clicks go to the onStart and onStop
 * callbacks with the line's number, and closing asks onCloseRequest first. The widgets are
 * children of the window, which deletes them.
 */
#include "frontend/qt/upgrade_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "frontend/qt/dialog_units.h"

namespace varnholt {
namespace {

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// Texts come partly from the modem (its version): never read as rich text.
QLabel* MakeLabel(const ControlDescription& control, QWidget* parent) {
    auto* label = new QLabel(Text(control.text), parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(control.kind != ControlKind::Picture);
    label->setAlignment(control.kind == ControlKind::CentredText ? Qt::AlignHCenter | Qt::AlignTop
                                                                 : Qt::AlignLeft | Qt::AlignTop);
    if (control.bitmap != 0) {
        label->setPixmap(UpgradeWindow::Bitmap(control.bitmap));
    }
    return label;
}

}  // namespace

UpgradeWindow::UpgradeWindow(FormLayout layout) {
    const FormDescription& form = UpgradeForm(layout);
    const QFont font = FormFont();
    setFont(font);
    const DialogBaseUnits units = BaseUnitsOf(font);
    setWindowTitle(Text(form.title));
    // CustomizeWindowHint drops Qt's default hints, so the title bar asks only for what is listed
    // here, without minimize or maximize buttons.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(PixelRect({0, 0, form.widthDu, form.heightDu}, units).size());

    for (const ControlDescription& control : FormControls(layout)) {
        QWidget* widget = MakeControl(control);
        if (control.font == ControlFont::Heading) {
            // Replaces the form font that the widget would otherwise inherit from the window.
            widget->setFont(HeadingFont());
        }
        // With a base width of 7 pixels, a control 10 units wide becomes (10 * 7 + 2) / 4 = 18
        // pixels wide.
        widget->setGeometry(PixelRect(control.rect, units));
        widget->setVisible(control.visible);
        // A picture only looks disabled in Qt (greyed); the Windows form draws it as it is.
        if (control.kind != ControlKind::Picture) {
            widget->setEnabled(control.enabled);
        }
        made_.push_back(widget);
        if (control.id != kNoControlId) {
            controls_.emplace(control.id, widget);
        }
    }
    for (int line = 0; line < kLineCount; ++line) {
        ConnectButton(ControlsOfLine(line).startButton, line, &UpgradeWindow::onStart);
        ConnectButton(ControlsOfLine(line).stopButton, line, &UpgradeWindow::onStop);
    }
}

void UpgradeWindow::ConnectButton(int id, int line,
                                  std::function<void(int)> UpgradeWindow::*handler) {
    connect(qobject_cast<QPushButton*>(Control(id)), &QPushButton::clicked, this,
            [this, line, handler] {
                // The callback is read through the member pointer at each click, so it may be set
                // after the window is built; while it is empty, clicks do nothing.
                if (this->*handler) {
                    (this->*handler)(line);
                }
            });
}

QWidget* UpgradeWindow::MakeControl(const ControlDescription& control) {
    switch (control.kind) {
        case ControlKind::PushButton:
            return new QPushButton(Text(control.text), this);
        case ControlKind::ProgressBar: {
            auto* bar = new QProgressBar(this);
            // The range comes first, because Qt ignores a value outside the current range.
            bar->setRange(UpgradeForm().progressLow, UpgradeForm().progressHigh);
            bar->setValue(UpgradeForm().progressLow);
            bar->setTextVisible(false);
            return bar;
        }
        default:
            return MakeLabel(control, this);
    }
}

QWidget* UpgradeWindow::Control(int id) const {
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second;
}

QPixmap UpgradeWindow::Bitmap(int bitmap) {
    // Bitmap 5, for example, is ":/bitmaps/bitmap_5.bmp" in the Qt resources; one that is missing
    // gives a null pixmap, which a caller can test for.
    return QPixmap(QStringLiteral(":/bitmaps/bitmap_%1.bmp").arg(bitmap));
}

void UpgradeWindow::closeEvent(QCloseEvent* event) {
    // Without a callback the window closes unasked.
    if (onCloseRequest && !onCloseRequest()) {
        event->ignore();
        return;
    }
    event->accept();
}

}  // namespace varnholt
