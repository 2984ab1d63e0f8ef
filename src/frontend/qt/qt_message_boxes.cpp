/*
 * Maps the program's box icons and buttons to Qt's, shows the box through UiThread and maps the
 * pressed button back. Show blocks its caller until the operator answers; exec runs an event loop
 * of its own, which lets the UI thread take further queued work meanwhile.
 */
#include "frontend/qt/qt_message_boxes.h"

#include <QMessageBox>

#include "ui/text_translations.h"

namespace varnholt {
namespace {

QMessageBox::Icon IconOf(BoxIcon icon) {
    switch (icon) {
        case BoxIcon::Error:
            return QMessageBox::Critical;
        case BoxIcon::Question:
            return QMessageBox::Question;
        case BoxIcon::Warning:
            return QMessageBox::Warning;
        case BoxIcon::Information:
            return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons ButtonsOf(BoxButtons buttons) {
    switch (buttons) {
        case BoxButtons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case BoxButtons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case BoxButtons::Ok:
            break;
    }
    return QMessageBox::Ok;
}

BoxAnswer AnswerOf(int button) {
    switch (button) {
        case QMessageBox::Yes:
            return BoxAnswer::Yes;
        case QMessageBox::No:
            return BoxAnswer::No;
        case QMessageBox::Cancel:
            return BoxAnswer::Cancel;
        default:
            return BoxAnswer::Ok;
    }
}

}  // namespace

QtMessageBoxes::QtMessageBoxes(UiThread& ui, QWidget& owner) : ui_(ui), owner_(owner) {}

BoxAnswer QtMessageBoxes::Show(const std::string& text, const std::string& caption, BoxIcon icon,
                               BoxButtons buttons) {
    // The answer that stands if Invoke drops the work: No for a Yes/No box, so that nothing is
    // agreed to unasked. An OK/Cancel box gets Ok here, not Cancel.
    BoxAnswer answer = buttons == BoxButtons::YesNo ? BoxAnswer::No : BoxAnswer::Ok;
    ui_.Invoke([&] {
        QMessageBox box(IconOf(icon), QString::fromStdString(caption),
                        QString::fromStdString(WindowBoxText(text)), ButtonsOf(buttons), &owner_);
        // Without this Qt guesses the format, and a text that looks like HTML would be drawn as
        // markup.
        box.setTextFormat(Qt::PlainText);
        answer = AnswerOf(box.exec());
    });
    return answer;
}

}  // namespace varnholt
