// The Qt window, offscreen: its layout against the form description, and a whole simulated
// upgrade on the virtual clock through its START button and message boxes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "frontend/qt/dialog_units.h"
#include "nv/file_bytes.h"
#include "nv/nv_backup_file.h"
#include "nv/sim_backup_records.h"
#include "qt/simulated_window.h"
#include "support/upgrade_verdict.h"
#include "worker/modem_stage.h"

namespace varnholt {
namespace {

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// The same pictures as the Windows window's, at their own sizes.
TEST(UpgradeWindowTest, CarriesEveryPictureOfTheForm) {
    for (const BitmapDescription& bitmap : FormBitmaps()) {
        SCOPED_TRACE(bitmap.id);
        EXPECT_EQ(UpgradeWindow::Bitmap(bitmap.id).size(), QSize(bitmap.widthPx, bitmap.heightPx));
    }
    EXPECT_TRUE(UpgradeWindow::Bitmap(4711).isNull());
}

// In both layouts, the operator's pinned as it always was.
TEST(UpgradeWindowTest, ControlsSitWhereTheFormDescriptionPutsThem) {
    for (FormLayout layout : {FormLayout::Operator, FormLayout::Production}) {
        SCOPED_TRACE(static_cast<int>(layout));
        UpgradeWindow window(layout);
        const FormDescription& form = UpgradeForm(layout);
        const DialogBaseUnits units = BaseUnitsOf(FormFont());
        EXPECT_EQ(window.windowTitle(), Text(form.title));
        EXPECT_EQ(window.size(), PixelRect({0, 0, form.widthDu, form.heightDu}, units).size());
        EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "fixed size";
        const auto controls = FormControls(layout);
        for (size_t index = 0; index < controls.size(); ++index) {
            const ControlDescription& control = controls[index];
            SCOPED_TRACE(testing::Message() << "control " << control.id << " at " << index);
            QWidget* widget = window.ControlAt(index);
            if (control.id != kNoControlId) {
                EXPECT_EQ(window.Control(control.id), widget);
            }
            EXPECT_EQ(widget->isVisibleTo(&window), control.visible);
            if (!control.visible) {
                continue;
            }
            EXPECT_EQ(widget->geometry(), PixelRect(control.rect, units));
            if (control.bitmap != 0) {
                const QPixmap picture = qobject_cast<QLabel*>(widget)->pixmap();
                EXPECT_FALSE(picture.isNull()) << "the picture of bitmap " << control.bitmap;
            } else if (auto* label = qobject_cast<QLabel*>(widget)) {
                EXPECT_EQ(label->text(), Text(control.text));
                EXPECT_EQ(label->textFormat(), Qt::PlainText) << "the modem's texts are no markup";
            } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
                EXPECT_EQ(button->text(), Text(control.text));
            } else if (auto* bar = qobject_cast<QProgressBar*>(widget)) {
                EXPECT_EQ(bar->maximum(), UpgradeForm().progressHigh);
            }
            const bool heading = control.font == ControlFont::Heading;
            EXPECT_EQ(widget->font().bold(), heading);
        }
    }
}

// Only the form's own face falls back to a CJK one where it is missing; the headings' Latin face
// takes the system's substitute, whose metrics match it.
TEST(UpgradeWindowTest, HeadingsKeepTheirFaceOrItsSubstitute) {
    QFont asked(Text(UpgradeForm().headingFontName));
    asked.setStyleHint(QFont::SansSerif);
    EXPECT_EQ(QFontInfo(HeadingFont()).family().toStdString(),
              QFontInfo(asked).family().toStdString());
}

// The answers a person would give: to the close question the given answer, once progress has
// moved on under it; OK to everything else. Every box is noted with the progress shown then.
class BoxAnswerer {
  public:
    BoxAnswerer(QProgressBar& bar, QMessageBox::StandardButton closeAnswer)
        : bar_(bar), closeAnswer_(closeAnswer) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
        timer_.start();
    }

    std::vector<QString> captions;
    int progressWhenAsked = -1;
    int progressWhenAnswered = -1;

  private:
    void Look() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        const bool question = box->windowTitle() == "Varning";
        if (seen_ != box) {
            captions.push_back(box->windowTitle());
            seen_ = box;
            if (question) {
                progressWhenAsked = bar_.value();
            }
        }
        if (question) {
            if (bar_.value() < progressWhenAsked + 5) {
                return;  // left open while the upgrade goes on
            }
            progressWhenAnswered = bar_.value();
            QTest::mouseClick(box->button(closeAnswer_), Qt::LeftButton);
        } else {
            box->button(QMessageBox::Ok)->click();
        }
    }

    QProgressBar& bar_;
    const QMessageBox::StandardButton closeAnswer_;
    QTimer timer_;
    QMessageBox* seen_ = nullptr;
};

TEST(UpgradeWindowTest, StartRunsTheSimulatedUpgradeToTheSuccessBox) {
    SimulatedWindow program;
    ASSERT_TRUE(program.Open());
    QPushButton* start = program.Start();
    QProgressBar* bar = program.Progress();
    ASSERT_TRUE(WaitUntil([&] { return start->isEnabled(); }, 60000))
        << "the search finds the modem";
    EXPECT_EQ(program.PhoneText()->text().toStdString(), program.config.factoryBuildId);

    BoxAnswerer answerer(*bar, QMessageBox::No);
    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_FALSE(start->isEnabled());
    ASSERT_TRUE(WaitUntil([&] { return bar->value() >= 20; }, 60000));
    program.window.close();  // asks first; the question stays open a while
    EXPECT_TRUE(program.window.isVisible()) << "No keeps the window";

    ASSERT_TRUE(WaitUntil([&] { return program.exit.code != -1; }, 120000));
    EXPECT_EQ(program.exit.code, 0);
    ASSERT_EQ(answerer.captions, (std::vector<QString>{"Varning", "Gratulerar"}));
    EXPECT_GT(answerer.progressWhenAnswered, answerer.progressWhenAsked)
        << "the open question did not hold up the progress";
    EXPECT_EQ(bar->value(), 100);
    EXPECT_TRUE(UpgradedKeepingItsNvItems(program.modem->Report()));
}

// A modem left in download mode by an upgrade cut off half-way: the window says that it needs
// repair, and START repairs it with the line's backup from before.
TEST(UpgradeWindowTest, StartRepairsAModemStuckInDownloadModeToTheSuccessBox) {
    SimulatedWindow program(1, sim::StartIn::Download);
    WriteBytes(Utf8FromPath(program.Folder() / "Channel1.nvm"),
               EncodeNvBackupRecords(
                   BackupRecordsOf(sim::DefaultNvStore(program.config.imei, program.config.esn))));
    ASSERT_TRUE(program.Open());
    QPushButton* start = program.Start();
    ASSERT_TRUE(WaitUntil([&] { return start->isEnabled(); }, 60000))
        << "the search sees the stuck modem";
    EXPECT_EQ(program.PhoneText()->text(), Text(kNeedsRepairText));
    EXPECT_EQ(program.Label(ControlsOfLine(0).statusText)->text(), Text(kNeedsRepairText));

    BoxAnswerer answerer(*program.Progress(), QMessageBox::No);
    QTest::mouseClick(start, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil(
        [&] { return !answerer.captions.empty() && !program.application->Doc().Line(0).IsBusy(); },
        120000));
    EXPECT_EQ(answerer.captions, std::vector<QString>{"Gratulerar"});
    EXPECT_EQ(program.exit.code, -1) << "a repair leaves the program running";
    EXPECT_TRUE(UpgradedKeepingItsNvItems(program.modem->Report()));
}

TEST(UpgradeWindowTest, ClosingWhileNoLineIsBusyAsksNothing) {
    SimulatedWindow program;
    ASSERT_TRUE(program.Open());
    ASSERT_TRUE(WaitUntil([&] { return program.Start()->isEnabled(); }, 60000));
    QStringList asked;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            asked << box->windowTitle();
            box->button(QMessageBox::No)->click();
        }
    });
    look.start(10);
    program.window.close();
    EXPECT_FALSE(program.window.isVisible());
    EXPECT_TRUE(asked.isEmpty()) << asked.join(", ").toStdString();
}

// After Yes the window closes under a running job: the job is asked to stop, and neither it nor
// the end of the program waits for the window any more.
TEST(UpgradeWindowTest, YesToTheCloseQuestionEndsTheRunningUpgrade) {
    auto program = std::make_unique<SimulatedWindow>();
    ASSERT_TRUE(program->Open());
    ASSERT_TRUE(WaitUntil([&] { return program->Start()->isEnabled(); }, 60000));
    BoxAnswerer answerer(*program->Progress(), QMessageBox::Yes);
    program->Start()->click();
    ASSERT_TRUE(WaitUntil([&] { return program->Progress()->value() >= 20; }, 60000));
    program->window.close();
    EXPECT_FALSE(program->window.isVisible());
    EXPECT_EQ(answerer.captions, std::vector<QString>{"Varning"});
    program.reset();  // returns: nothing is left waiting
}

}  // namespace
}  // namespace varnholt
