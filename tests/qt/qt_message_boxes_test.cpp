// The Qt window's message boxes, offscreen: what the operator reads in them.
#include "frontend/qt/qt_message_boxes.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace varnholt {
namespace {

// Shows one box from the UI thread and notes its text, answering OK as soon as it is open.
QString ShownText(const std::string& text) {
    UiThread ui;
    QWidget owner;
    QtMessageBoxes boxes(ui, owner);
    QString shown;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    look.start(5);
    EXPECT_EQ(boxes.Show(text, "Fel", BoxIcon::Error, BoxButtons::Ok), BoxAnswer::Ok);
    ui.Close();
    return shown;
}

TEST(QtMessageBoxesTest, AChineseTextHasItsSwedishTranslationBelowIt) {
    EXPECT_EQ(
        ShownText("没有找到 /nv/Channel1.nvm。"),
        QString::fromUtf8("没有找到 /nv/Channel1.nvm。\n\n(/nv/Channel1.nvm hittades inte.)"));
    EXPECT_EQ(ShownText("Uppdatering klar!"), QString::fromUtf8("Uppdatering klar!"));
}

}  // namespace
}  // namespace varnholt
