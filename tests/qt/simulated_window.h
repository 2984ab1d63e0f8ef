#pragma once

#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <atomic>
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
#include "support/fixed_local_time.h"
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

// The whole program in its window on the virtual clock, around a simulated modem whose ports
// come back under new numbers after every restart.
class SimulatedWindow {
  public:
    class OneInstance : public SingleInstance {
      public:
        std::unique_ptr<InstanceToken> Claim(const std::string&, std::string&) override {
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

    explicit SimulatedWindow(FormLayout layout = FormLayout::Operator) : window(layout) {
        config.imageSet = install_;
        config.renumberOnRestart = true;
        modem.emplace(bus.AddModem(config));
        window.onStart = [this](int line) { application->View().StartLine(line); };
        window.onStop = [this](int line) { application->Doc().Bench().RequestStop(line); };
        window.onCloseRequest = [this] { return application->CloseRequest(boxes); };
    }
    ~SimulatedWindow() {
        ui.Close();
        application.reset();
    }

    // New document, changed as the test likes, initial update, window shown; false when the view
    // ended the process.
    bool Open(const std::function<void(CVarnholtDoc&)>& change = {}) {
        const std::string folder = Utf8FromPath(temp_.Path()) + "/";
        if (!application->NewDocument(folder, folder).empty()) {
            return false;
        }
        if (change) {
            change(application->Doc());
        }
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

    template <typename Widget>
    Widget* Find(int id) {
        return qobject_cast<Widget*>(window.Control(id));
    }

  private:
    TempFolder temp_;
    const std::string install_ = Utf8FromPath(temp_.Path() / "HOLLINnewversion");

  public:
    VirtualClock clock;
    MemoryRegistry registry;
    sim::ModemBus bus{clock, registry};
    sim::ModemConfig config;
    std::optional<sim::ModemBus::Modem> modem;
    sim::InProcessSerialFactory ports{bus};
    UiThread ui;
    UpgradeWindow window;
    QtForm form{ui, window};
    QtMessageBoxes boxes{ui, window};
    RecordedExit exit;
    OneInstance instances;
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
