// Pictures of the Linux window for the README, drawn offscreen along a simulated upgrade:
// qt-window-ready.png, qt-window-upgrading.png, qt-success-box.png in the folder given; the
// production layout with three of eight lines upgrading, qt-window-production.png, one of their
// success boxes, qt-production-line-box.png, and the three passed, qt-window-production-passed.png;
// and
// qt-window-needs-repair.png of a modem that a cut-off upgrade left in download mode.
#include <QApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QTimer>
#include <iostream>

#include "qt/simulated_window.h"

namespace {

bool Save(QWidget& widget, const QString& folder, const char* name) {
    const QString path = folder + "/" + name;
    if (!widget.grab().save(path)) {
        std::cerr << "cannot write " << path.toStdString() << "\n";
        return false;
    }
    std::cout << path.toStdString() << std::endl;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: qt_window_screenshots FOLDER\n";
        return 2;
    }
    const QString folder = argv[1];
    using varnholt::WaitUntil;
    varnholt::SimulatedWindow program;
    bool saved = program.Open() && WaitUntil([&] { return program.Start()->isEnabled(); }, 60000) &&
                 Save(program.window, folder, "qt-window-ready.png");
    program.Start()->click();
    saved = saved && WaitUntil([&] { return program.Progress()->value() >= 50; }, 60000) &&
            Save(program.window, folder, "qt-window-upgrading.png");
    // The success box runs its own loop: it is pictured and answered from inside that loop.
    bool boxSaved = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxSaved = Save(*box, folder, "qt-success-box.png");
            box->button(QMessageBox::Ok)->click();
        }
    });
    answer.start(10);
    saved = saved && WaitUntil([&] { return program.exit.code != -1; }, 60000) && boxSaved;

    answer.stop();

    varnholt::SimulatedWindow bench(varnholt::kLineCount);
    saved =
        saved && bench.Open() && WaitUntil([&] { return bench.EveryLineShowsItsModem(); }, 60000);
    // Started one after another, so that each shows a step of its own.
    for (int line : {0, 3, 6}) {
        bench.Start(line)->click();
        saved = saved && WaitUntil([&] { return bench.Progress(line)->value() >= 5; }, 60000);
    }
    saved = saved && Save(bench.window, folder, "qt-window-production.png");
    // Each passed line's box names its line; once they are answered, the rows show PASS and the
    // version the modems now report.
    bool lineBoxSaved = false;
    QTimer answerEvery;
    QObject::connect(&answerEvery, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            lineBoxSaved = lineBoxSaved || Save(*box, folder, "qt-production-line-box.png");
            box->button(QMessageBox::Ok)->click();
        }
    });
    answerEvery.start(10);
    saved = saved && WaitUntil([&] { return bench.exit.code != -1; }, 120000) && lineBoxSaved &&
            Save(bench.window, folder, "qt-window-production-passed.png");
    answerEvery.stop();

    varnholt::SimulatedWindow stuck(1, varnholt::sim::StartIn::Download);
    saved = saved && stuck.Open() && WaitUntil([&] { return stuck.Start()->isEnabled(); }, 60000) &&
            Save(stuck.window, folder, "qt-window-needs-repair.png");
    return saved ? 0 : 1;
}
