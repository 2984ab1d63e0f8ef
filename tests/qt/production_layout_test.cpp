// The Qt window's production layout, offscreen: every line's buttons drive that line alone.
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "qt/simulated_window.h"

namespace varnholt {
namespace {

constexpr int kLine = 5;

TEST(ProductionLayoutTest, ALinesStartAndStopButtonsDriveThatLineAlone) {
    SimulatedWindow program(kLineCount);
    ASSERT_TRUE(program.Open());
    // Waits for all the lines, not just this one, so that no other line's search is still changing
    // the window when the checks begin.
    ASSERT_TRUE(WaitUntil([&] { return program.EveryLineShowsItsModem(); }, 60000))
        << "every line's search finds its modem";
    EXPECT_TRUE(program.Start(kLine)->isEnabled());
    EXPECT_FALSE(program.Stop(kLine)->isEnabled());

    QTest::mouseClick(program.Start(kLine), Qt::LeftButton);
    // Progress of at least 10 shows that the run is well under way; at 0 this line would look like
    // the idle ones it is compared with.
    ASSERT_TRUE(WaitUntil([&] { return program.Progress(kLine)->value() >= 10; }, 60000));
    EXPECT_TRUE(program.application->Doc().Line(kLine).IsBusy());
    EXPECT_FALSE(program.Start(kLine)->isEnabled());
    EXPECT_TRUE(program.Stop(kLine)->isEnabled());
    for (int other = 0; other < kLineCount; ++other) {
        if (other == kLine) {
            continue;
        }
        SCOPED_TRACE(other);
        EXPECT_FALSE(program.application->Doc().Line(other).IsBusy());
        EXPECT_EQ(program.Progress(other)->value(), 0);
        EXPECT_EQ(program.Label(ControlsOfLine(other).percentText)->text(), "0%");
        EXPECT_TRUE(program.Label(ControlsOfLine(other).statePicture)->pixmap().isNull())
            << "no run on this line";
    }
    // The label stays the same while its picture changes, so the pointer serves for the wait below
    // too. Pictures are compared as QImage, which has a pixel comparison that QPixmap lacks.
    const QLabel* state = program.Label(ControlsOfLine(kLine).statePicture);
    EXPECT_EQ(state->pixmap().toImage(),
              UpgradeWindow::Bitmap(StateBitmap(LineState::Running)).toImage());

    QTest::mouseClick(program.Stop(kLine), Qt::LeftButton);
    // The click only asks for the stop, so the result is waited for, and the picture is read anew
    // at each try.
    ASSERT_TRUE(WaitUntil(
        [&] {
            return state->pixmap().toImage() ==
                   UpgradeWindow::Bitmap(StateBitmap(LineState::Failed)).toImage();
        },
        60000))
        << "the stopped run ends as failed";
    // A second wait, for the bar to go back to 0; the checks that the line is idle come after
    // both.
    ASSERT_TRUE(WaitUntil([&] { return program.Progress(kLine)->value() == 0; }, 60000));
    EXPECT_FALSE(program.application->Doc().Line(kLine).IsBusy());
    EXPECT_FALSE(program.Stop(kLine)->isEnabled());
    EXPECT_EQ(program.exit.code, -1) << "a stopped line does not end the program";
}

// The version the upgrade leaves in the modem, whole in every row of both layouts.
TEST(ProductionLayoutTest, TheNewFirmwareVersionFitsItsRow) {
    const QString version = "NORDVIKDASTEL_M6246_V1.0.0B10_20090302";
    for (FormLayout layout : {FormLayout::Operator, FormLayout::Production}) {
        UpgradeWindow window(layout);
        window.show();
        const int lines = layout == FormLayout::Production ? kLineCount : 1;
        for (int line = 0; line < lines; ++line) {
            auto* label = qobject_cast<QLabel*>(window.Control(ControlsOfLine(line).phoneText));
            ASSERT_NE(label, nullptr);
            EXPECT_LE(label->fontMetrics().horizontalAdvance(version), label->width())
                << "line " << line + 1 << " of layout " << static_cast<int>(layout);
        }
    }
}

}  // namespace
}  // namespace varnholt
