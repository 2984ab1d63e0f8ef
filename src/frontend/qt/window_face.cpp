// The Linux window: the upgrade form in a Qt main window.
#include "frontend/qt/run_window.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <atomic>
#include <cstdlib>
#include <iostream>

#include "frontend/qt/qt_form.h"
#include "frontend/qt/qt_message_boxes.h"
#include "frontend/qt/queued_call.h"
#include "platform/close_signals.h"

namespace varnholt {
namespace {

constexpr int kCloseSignalPollMs = 100;

// Ends the event loop from whichever thread asks; main then leaves at once, without the view's
// clean-up, as a second instance, a missing install folder and a successful upgrade do.
class WindowProcessExit : public ProcessExit {
  public:
    void Exit(int exitCode, const std::string& reason) override {
        if (!reason.empty()) {
            std::cerr << "varnholt: " << reason << "\n";
        }
        ended_ = true;
        QueueCall(qApp, [exitCode] { QCoreApplication::exit(exitCode); });
    }
    bool Ended() const { return ended_; }

  private:
    std::atomic<bool> ended_{false};
};

int ShowStartError(const std::string& text) {
    std::cerr << "varnholt: " << text << "\n";
    QMessageBox box(QMessageBox::Critical, "Fel", QString::fromStdString("varnholt: " + text),
                    QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return 2;
}

// A problem of the system that the user must fix, shown without holding up the thread that
// found it.
void ShowNotice(UpgradeWindow& window, const std::string& text) {
    std::cerr << "varnholt: " << text << "\n";
    QueueCall(&window, [&window, text] {
        auto* box = new QMessageBox(QMessageBox::Warning, "Varning", QString::fromStdString(text),
                                    QMessageBox::Ok, &window);
        box->setTextFormat(Qt::PlainText);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    });
}

// Ctrl-C in the terminal that started the window, or a request to end, goes through the close
// question as the close box does; a terminal that goes away leaves the window and its upgrade
// alone. Taken while no box is open, so that a question is never asked twice at once.
void FollowCloseSignals(UpgradeWindow& window, QTimer& poll) {
    CatchCloseSignals();
    QObject::connect(&poll, &QTimer::timeout, &window, [&window] {
        if (QApplication::activeModalWidget() != nullptr) {
            return;
        }
        while (const std::optional<CloseSignal> signal = TakeCloseSignal()) {
            if (*signal == CloseSignal::Interrupt) {
                window.close();
                return;
            }
        }
    });
    poll.start(kCloseSignalPollMs);
}

}  // namespace

int RunWindow(int argc, char** argv, const ProgramOptions& options) {
    QApplication app(argc, argv);
    UiThread ui;
    UpgradeWindow window(LayoutForLines(options.lines));
    QTimer closeSignals;
    FollowCloseSignals(window, closeSignals);
    // Made after the window and so gone before it: the thread that follows the modem's ports may
    // show a notice until it ends.
    ProgramBasis basis(options);
    QtForm form(ui, window);
    QtMessageBoxes boxes(ui, window);
    WindowProcessExit processExit;
    if (std::string reason;
        !basis.Start([&](const std::string& text) { ShowNotice(window, text); }, reason)) {
        return ShowStartError(reason);
    }
    SystemServices services;
    auto application = MakeApplication(
        basis, services,
        {form, boxes, processExit, [&](const std::string& text) { ShowNotice(window, text); }});
    if (const std::string refused = OpenDocument(*application, options, basis, boxes);
        !refused.empty()) {
        return ShowStartError(refused);
    }
    window.onStart = [&](int line) { application->View().StartLine(line); };
    window.onStop = [&](int line) { application->Doc().Bench().RequestStop(line); };
    window.onCloseRequest = [&] { return application->CloseRequest(boxes); };
    if (!application->View().InitialUpdate()) {
        ui.Close();
        std::exit(0);
    }
    window.show();
    const int exitCode = app.exec();
    // From here on jobs that still run find the window gone and never wait for it.
    ui.Close();
    std::cout << basis.modem.Verdict() << std::flush;
    basis.SettleRecords();
    if (processExit.Ended()) {
        std::exit(exitCode);  // at once, as after a successful upgrade: the image set stays
    }
    application.reset();
    return exitCode;
}

}  // namespace varnholt
