// The Qt window, offscreen: its layout against the form description, and a whole simulated
// upgrade on the virtual clock through its START button and message boxes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>

#include "frontend/qt/dialog_units.h"
#include "frontend/qt/qt_form.h"
#include "frontend/qt/qt_message_boxes.h"
#include "platform/embedded_resource_source.h"
#include "platform/memory_registry.h"
#include "platform/system_shared_file_access.h"
#include "platform/utf8_path.h"
#include "platform/virtual_clock.h"
#include "sim/in_process_serial.h"
#include "sim/modem_bus.h"
#include "sim/modem_verdict.h"
#include "support/fixed_local_time.h"
#include "support/temp_folder.h"
#include "ui/application.h"

namespace varnholt {
namespace {

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

TEST(UpgradeWindowTest, ControlsSitWhereTheFormDescriptionPutsThem) {
    UpgradeWindow window;
    const DialogBaseUnits units = BaseUnitsOf(FormFont());
    EXPECT_EQ(window.windowTitle(), Text(UpgradeForm().title));
    EXPECT_EQ(window.size(),
              PixelRect({0, 0, UpgradeForm().widthDu, UpgradeForm().heightDu}, units).size());
    EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "fixed size";
    for (const ControlDescription& control : FormControls()) {
        if (control.id == kNoControlId) {
            continue;
        }
        SCOPED_TRACE(control.id);
        QWidget* widget = window.Control(control.id);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->isVisibleTo(&window), control.visible);
        if (!control.visible) {
            continue;
        }
        EXPECT_EQ(widget->geometry(), PixelRect(control.rect, units));
        if (auto* label = qobject_cast<QLabel*>(widget); label && control.bitmap == 0) {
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

class OneInstance : public SingleInstance {
  public:
    std::unique_ptr<InstanceToken> Claim(const std::string&) override {
        return std::make_unique<InstanceToken>();
    }
};

class NoLibraries : public LibraryLoader {
  public:
    std::unique_ptr<LoadedLibrary> Load(const std::string&) override { return nullptr; }
};

class RecordedExit : public ProcessExit {
  public:
    void Exit(int exitCode, const std::string&) override { code = exitCode; }
    std::atomic<int> code{-1};
};

// The answers a person would give: No to the close question once progress has moved on under
// it, OK to everything else. Every box is noted with the progress the window showed then.
class BoxAnswerer {
  public:
    explicit BoxAnswerer(QProgressBar& bar) : bar_(bar) {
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
            QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
        } else {
            box->button(QMessageBox::Ok)->click();
        }
    }

    QProgressBar& bar_;
    QTimer timer_;
    QMessageBox* seen_ = nullptr;
};

TEST(UpgradeWindowTest, StartRunsTheSimulatedUpgradeToTheSuccessBox) {
    TempFolder temp;
    VirtualClock clock;
    MemoryRegistry registry;
    sim::ModemBus bus(clock, registry);
    const std::string install = Utf8FromPath(temp.Path() / "HOLLINnewversion");
    sim::ModemConfig config;
    config.imageSet = install;
    config.renumberOnRestart = true;
    sim::ModemBus::Modem modem = bus.AddModem(config);
    sim::InProcessSerialFactory ports(bus);

    UiThread ui;
    UpgradeWindow window;
    QtForm form(ui, window);
    QtMessageBoxes boxes(ui, window);
    RecordedExit exit;
    OneInstance instances;
    SystemSharedFileAccess files;
    EmbeddedResourceSource resources;
    NoLibraries libraries;
    FixedLocalTime localTime;
    auto application = std::make_unique<Application>(
        clock, bus.RegistryView(), ports, ServiceCode{},
        ViewServices{form, boxes, exit, instances, files, resources, libraries, localTime,
                     InstallLayout{{install}, "ResetUSB.so"}, Utf8FromPath(temp.Path()),
                     "USB\\Vid_05c6&Pid_2000"});
    ASSERT_TRUE(
        application->NewDocument(Utf8FromPath(temp.Path()) + "/", Utf8FromPath(temp.Path()) + "/"));
    window.onStart = [&](int line) { application->View().StartLine(line); };
    window.onCloseRequest = [&] { return application->CloseRequest(boxes); };
    ASSERT_TRUE(application->View().InitialUpdate());
    window.show();

    auto* start = qobject_cast<QPushButton*>(window.Control(ControlsOfLine(0).startButton));
    auto* bar = qobject_cast<QProgressBar*>(window.Control(ControlsOfLine(0).progressBar));
    auto* phone = qobject_cast<QLabel*>(window.Control(ControlsOfLine(0).phoneText));
    ASSERT_TRUE(QTest::qWaitFor([&] { return start->isEnabled(); }, 60000))
        << "the search finds the modem";
    EXPECT_EQ(phone->text().toStdString(), config.factoryBuildId);

    BoxAnswerer answerer(*bar);
    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_FALSE(start->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() >= 20; }, 60000));
    window.close();  // asks first; the question stays open a while
    EXPECT_TRUE(window.isVisible()) << "No keeps the window";

    ASSERT_TRUE(QTest::qWaitFor([&] { return exit.code != -1; }, 120000));
    EXPECT_EQ(exit.code, 0);
    ASSERT_EQ(answerer.captions, (std::vector<QString>{"Varning", "Gratulerar"}));
    EXPECT_GT(answerer.progressWhenAnswered, answerer.progressWhenAsked)
        << "the open question did not hold up the progress";
    EXPECT_EQ(bar->value(), 100);
    const std::string verdict = sim::DescribeVerdict(modem.Report());
    EXPECT_EQ(verdict.find("differ"), std::string::npos) << verdict;

    ui.Close();
    application.reset();
}

}  // namespace
}  // namespace varnholt
