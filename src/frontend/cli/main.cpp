// The program: the upgrade form in a window or a terminal, START from the keyboard in the latter.
#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>

#include "frontend/cli/nv_command.h"
#include "frontend/cli/terminal_options.h"
#include "frontend/cli/terminal_session.h"
#include "frontend/modem_source.h"
#include "frontend/program_start.h"
#include "frontend/window_face.h"
#include "platform/install_layout.h"
#include "platform/real_clock.h"
#include "platform/system_platform.h"
#include "ui/application.h"
#include "worker/replug_device.h"

namespace varnholt {
namespace {

int Refuse(const std::string& reason) {
    std::cerr << "varnholt: " << reason << "\n";
    return kExitBadSetting;
}

int Run(const TerminalOptions& options) {
    std::string reason;
    ProgramSettings settings;
    if (!ReadProgramSettings(settings, reason)) {
        return Refuse(reason);
    }

    RealClock clock;
    SystemPlatform system = MakeSystemPlatform(clock);
    const InstallLayout layout = PlatformInstallLayout();

    // A repair needs no modem that answers: START is pressed whenever the line is free.
    TerminalSession session(
        clock, {options.yes, options.verbose, options.line.operation == LineOperation::Repair,
                options.lines});
    // The simulated modem stands in for the drivers and the hardware when asked.
    ModemSource modem(clock, system, options);
    if (const std::string notice = InstallLayoutNotice(); !notice.empty()) {
        session.Notices()(notice);
    }
    if (!modem.Start(ReplugDeviceText(settings.vendorId), session.Notices(), reason)) {
        return Refuse(reason);
    }
    SystemServices services;
    auto application = MakeApplication(clock, modem, settings, system, services, layout,
                                       {session.TheForm(), session.Boxes(), session});
    if (const std::string refused = OpenDocument(*application, options, system); !refused.empty()) {
        return Refuse(refused);
    }
    // Writing one modem's NV items into another is never answered by --yes.
    if (const std::string refused =
            ApplyLineOperationOptions(options.line, *application, session.Question());
        !refused.empty()) {
        return Refuse(refused);
    }

    const int exitCode = session.Run(*application);
    session.CloseWindow();
    std::cout << modem.Verdict() << std::flush;
    if (session.EndsAtOnce()) {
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
    varnholt::TerminalOptions options;
    CLI::App app;
    varnholt::AddTerminalOptions(app, options);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int code = app.exit(error);
        return code == 0 ? 0 : varnholt::kExitBadSetting;
    }
    if (const std::optional<int> exitCode = varnholt::RunWindowIfWanted(argc, argv, options)) {
        return *exitCode;
    }
    return varnholt::Run(options);
}
