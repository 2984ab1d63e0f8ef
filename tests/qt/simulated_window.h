#pragma once

#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>

#include "frontend/qt/qt_form.h"
#include "frontend/qt/qt_message_boxes.h"
#include "platform/embedded_resource_source.h"
#include "platform/memory_registry.h"
#include "platform/system_shared_file_access.h"
#include "platform/utf8_path.h"
#include "platform/virtual_clock.h"
#include "sim/in_process_serial.h"
#include "sim/modem_bus.h"
#include "sim/port_plan.h"
#include "support/fixed_local_time.h"
#include "support/program_doubles.h"
#include "support/temp_folder.h"
#include "ui/application.h"

namespace varnholt {

// Runs the event loop until the condition holds. Unlike QTest::qWaitFor, which sleeps between its
// rounds, the loop wakes for every display call that a job posts.
inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (condition()) {
            loop.quit();
        }
    });
    poll.start(10);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (!condition()) {
        loop.exec();
    }
    return condition();
}

// The whole program in its window on the virtual clock, around one simulated modem per line that
// runs, whose ports come back under new numbers after every restart; in the layout for that many
// lines.
class SimulatedWindow {
  public:
    class RecordedExit : public ProcessExit {
      public:
        void Exit(int exitCode, const std::string&) override { code = exitCode; }
        std::atomic<int> code{-1};
    };

    // The modems start where the given state leaves them: in their firmware, or stuck half-way
    // through an upgrade.
    explicit SimulatedWindow(int lines = 1, sim::StartIn startIn = sim::StartIn::Firmware)
        : lines_(lines), window(LayoutForLines(lines)) {
        config.imageSet = install_;
        config.renumberOnRestart = true;
        config.startIn = startIn;
        const sim::PortPlan plan{config.diagPort, config.atPort, lines};
        modem.emplace(bus.AddModem(config));
        for (int other = 1; other < lines; ++other) {
            others.push_back(bus.AddModem(plan.Modem(config, other)));
        }
        window.onStart = [this](int line) { application->View().StartLine(line); };
        window.onStop = [this](int line) { application->Doc().Bench().RequestStop(line); };
        window.onCloseRequest = [this] { return application->CloseRequest(boxes); };
    }
    ~SimulatedWindow() {
        ui.Close();
        application.reset();
    }

    // New document with its lines configured, initial update, window shown; false when the view
    // ended the process.
    bool Open() {
        const std::string folder = Utf8FromPath(temp_.Path()) + "/";
        if (!application->NewDocument(folder, folder).empty()) {
            return false;
        }
        application->Doc().ConfigureLines(lines_);
        if (!application->View().InitialUpdate()) {
            return false;
        }
        window.show();
        return true;
    }

    QPushButton* Start(int line = 0) { return Find<QPushButton>(ControlsOfLine(line).startButton); }
    QPushButton* Stop(int line) { return Find<QPushButton>(ControlsOfLine(line).stopButton); }
    QProgressBar* Progress(int line = 0) {
        return Find<QProgressBar>(ControlsOfLine(line).progressBar);
    }
    QLabel* PhoneText(int line = 0) { return Find<QLabel>(ControlsOfLine(line).phoneText); }
    QLabel* Label(int id) { return Find<QLabel>(id); }
    // Every line that runs shows its modem's version.
    bool EveryLineShowsItsModem() {
        for (int line = 0; line < lines_; ++line) {
            if (PhoneText(line)->text().toStdString() != config.factoryBuildId) {
                return false;
            }
        }
        return true;
    }
    // The program's folder, where a new document keeps the lines' NV backups.
    std::filesystem::path Folder() const { return temp_.Path(); }

    template <typename Widget>
    Widget* Find(int id) {
        return qobject_cast<Widget*>(window.Control(id));
    }

  private:
    TempFolder temp_;
    const std::string install_ = Utf8FromPath(temp_.Path() / "HOLLINnewversion");
    const int lines_;

  public:
    VirtualClock clock;
    MemoryRegistry registry;
    sim::ModemBus bus{clock, registry};
    sim::ModemConfig config;
    std::optional<sim::ModemBus::Modem> modem;  // line 0's
    std::vector<sim::ModemBus::Modem> others;
    sim::InProcessSerialFactory ports{bus};
    UiThread ui;
    UpgradeWindow window;
    QtForm form{ui, window};
    QtMessageBoxes boxes{ui, window};
    RecordedExit exit;
    GrantingInstances instances;
    SystemSharedFileAccess files;
    EmbeddedResourceSource resources;
    NoLibraries libraries;
    FixedLocalTime localTime;
    std::unique_ptr<Application> application = std::make_unique<Application>(
        clock, bus.RegistryView(), ports, ServiceCode{},
        ViewServices{form, boxes, exit, instances, files, resources, libraries, localTime,
                     InstallLayout{{install_}, "ResetUSB.so"}, Utf8FromPath(temp_.Path()),
                     "USB\\Vid_05c6&Pid_2000"});
};

}  // namespace varnholt
