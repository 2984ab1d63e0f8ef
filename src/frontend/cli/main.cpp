// The terminal front end: the upgrade form in a terminal, START from the keyboard.
#include <CLI/CLI.hpp>

#include <atomic>
#include <csignal>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>

#include "frontend/cli/line_input.h"
#include "frontend/cli/line_operation_options.h"
#include "frontend/cli/nv_command.h"
#include "frontend/cli/terminal_form.h"
#include "frontend/cli/terminal_message_boxes.h"
#include "frontend/cli/ui_loop.h"
#include "frontend/modem_source.h"
#include "frontend/program_start.h"
#include "frontend/window_face.h"
#include "link/service_code.h"
#include "platform/console.h"
#include "platform/install_layout.h"
#include "platform/real_clock.h"
#include "platform/system_platform.h"
#include "ui/application.h"
#include "worker/replug_device.h"

namespace varnholt {
namespace {

std::atomic<bool> closeRequested{false};

void RequestClose(int) {
    closeRequested = true;
}

// The terminal face also runs the other jobs of a line.
struct Options : ProgramOptions {
    LineOperationOptions line;
};

// Ends the process as a second instance, a missing install folder and a successful upgrade do:
// the loop stops and main leaves at once, without the view's clean-up.
class LoopProcessExit : public ProcessExit {
  public:
    explicit LoopProcessExit(UiLoop& loop) : loop_(loop) {}
    void Exit(int exitCode, const std::string& reason) override {
        if (!reason.empty()) {
            std::cerr << "varnholt: " << reason << "\n";
        }
        ended_ = true;
        loop_.Quit(exitCode);
    }
    bool Ended() const { return ended_; }

  private:
    UiLoop& loop_;
    std::atomic<bool> ended_{false};
};

int Run(const Options& options) {
    std::string reason;
    ProgramSettings settings;
    if (!ReadProgramSettings(settings, reason)) {
        std::cerr << "varnholt: " << reason << "\n";
        return 2;
    }

    RealClock clock;
    SystemPlatform system = MakeSystemPlatform(clock);
    const InstallLayout layout = PlatformInstallLayout();

    UiLoop loop;
    TerminalForm form(loop, std::cout, ConsoleRedrawsInPlace());
    LineInput input(std::cin);
    TerminalMessageBoxes boxes(loop, form, input, std::cout, options.yes);
    LoopProcessExit processExit(loop);
    // The simulated modem stands in for the drivers and the hardware when asked.
    ModemSource modem(clock, system, options.simulate);
    const auto notice = [&](const std::string& text) {
        loop.Invoke([&] {
            form.BreakLine();
            std::cerr << "varnholt: " << text << "\n";
        });
    };
    if (!modem.Start(ReplugDeviceText(settings.vendorId), notice, reason)) {
        std::cerr << "varnholt: " << reason << "\n";
        return 2;
    }
    SystemServices services;
    auto application = MakeApplication(clock, modem, settings, system, services, layout,
                                       {form, boxes, processExit});
    if (const std::string refused = OpenDocument(*application, options.documentFile, system);
        !refused.empty()) {
        std::cerr << "varnholt: " << refused << "\n";
        return 2;
    }
    // Writing one modem's NV items into another is never answered by --yes.
    TerminalMessageBoxes question(loop, form, input, std::cout, false);
    if (const std::string refused = ApplyLineOperationOptions(options.line, *application, question);
        !refused.empty()) {
        std::cerr << "varnholt: " << refused << "\n";
        return 2;
    }
    if (!application->View().InitialUpdate()) {
        return loop.Run([] {});
    }
    form.Show();

    std::signal(SIGINT, RequestClose);
    std::signal(SIGTERM, RequestClose);
    bool started = false;
    const int exitCode = loop.Run([&] {
        if (closeRequested.exchange(false)) {
            if (application->CloseRequest(boxes)) {
                loop.Quit(0);
            }
            return;
        }
        const bool pressed = input.TryNext().has_value() || (options.yes && !started);
        // A repair needs no modem that answers: START is pressed whenever the line is free.
        const bool repair = options.line.operation == LineOperation::Repair;
        if (pressed && (form.StartEnabled() || (repair && !application->Doc().Line(0).IsBusy()))) {
            started = true;
            application->View().StartLine(0);
            if (options.yes && !application->Doc().Line(0).IsBusy()) {
                loop.Quit(1);  // refused: the image set is incomplete
            }
        } else if (options.yes && started && form.LineFailed()) {
            loop.Quit(1);  // the scripted upgrade ended without success
        } else if (options.yes && started && options.line.operation != LineOperation::Upgrade &&
                   !application->Doc().Line(0).IsBusy()) {
            loop.Quit(0);  // only the upgrade ends the process itself
        }
    });
    form.BreakLine();
    std::cout << modem.Verdict() << std::flush;
    if (processExit.Ended()) {
        std::cout.flush();
        std::exit(exitCode);  // at once, as after a successful upgrade: the image set stays
    }
    application.reset();
    return exitCode;
}

}  // namespace
}  // namespace varnholt

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "nv") {
        return varnholt::RunNvCommand(argc - 1, argv + 1);
    }
    varnholt::Options options;
    CLI::App app{
        "Varnholt upgrades the firmware of an MSM6246 USB modem and keeps its NV items.\n"
        "Settings from the environment: VARNHOLT_SPC (six-digit service programming code, "
        "default 000000), VARNHOLT_USB_VID (USB vendor id of the re-plug, default 05C6), "
        "VARNHOLT_STATE_DIR (folder of the port links and the registry file), "
        "VARNHOLT_PACING (fast, the default, or design: the design's reply polling), "
        "VARNHOLT_QUIET_GAP_MS (quiet time after a reply's closing flag, default 2), "
        "VARNHOLT_DIAG_INTERFACE and VARNHOLT_AT_INTERFACE (Linux: the USB interface numbers of "
        "the modem's DIAG and AT ports, default 0 and 1)."};
    app.add_flag("--simulate", options.simulate,
                 "upgrade a simulated modem inside this process instead of a real one");
    app.add_flag("--yes", options.yes,
                 "press START as soon as a modem is found and answer every message box, in the "
                 "terminal");
    varnholt::AddLineOperationOptions(app, options.line);
    app.add_option("document", options.documentFile, "a document file of eight line records")
        ->check(CLI::ExistingFile);
    app.add_flag("--terminal", options.terminal,
                 "run in the terminal even where a window could be shown");
    CLI11_PARSE(app, argc, argv);
    if (const std::optional<int> exitCode = varnholt::RunWindowIfWanted(argc, argv, options)) {
        return *exitCode;
    }
    return varnholt::Run(options);
}
