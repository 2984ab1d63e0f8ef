#include "frontend/qt/qt_message_boxes.h"

#include <QMessageBox>
#include <QTimer>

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
    return ShowOfLine(-1, text, caption, icon, buttons);
}

// Each line's box lies its own step down and to the right of the window's middle, so that no box
// of one line hides another's; a failure stays above every success box.
BoxAnswer QtMessageBoxes::ShowOfLine(int line, const std::string& text, const std::string& caption,
                                     BoxIcon icon, BoxButtons buttons) {
    BoxAnswer answer = buttons == BoxButtons::YesNo ? BoxAnswer::No : BoxAnswer::Ok;
    ui_.Invoke([&] {
        QMessageBox box(IconOf(icon), QString::fromStdString(caption),
                        QString::fromStdString(WindowBoxText(text)), ButtonsOf(buttons), &owner_);
        box.setTextFormat(Qt::PlainText);
        if (icon == BoxIcon::Error && line >= 0) {
            box.setWindowFlag(Qt::WindowStaysOnTopHint);
        }
        if (line >= 0) {
            QTimer::singleShot(0, &box, [&box, line] {
                box.move(box.pos() + QPoint(kLineBoxStep * line, kLineBoxStep * line));
            });
        }
        answer = AnswerOf(box.exec());
    });
    return answer;
}

}  // namespace varnholt
