// The program: the upgrade form in a window or a terminal, START from the keyboard in the latter.
#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>

#include "commands/nv_command.h"
#include "commands/records_command.h"
#include "frontend/cli/terminal_options.h"
#include "frontend/cli/terminal_session.h"
#include "frontend/program_start.h"
#include "frontend/window_face.h"
#include "platform/console.h"
#include "ui/application.h"

namespace varnholt {
namespace {

int Refuse(const std::string& reason) {
    std::cerr << "varnholt: " << reason << "\n";
    return kExitBadSetting;
}

int Run(const TerminalOptions& options) {
    // The simulated modem stands in for the drivers and the hardware when asked.
    ProgramBasis basis(options);
    // A repair needs no modem that answers: START is pressed whenever the line is free.
    TerminalSession session(
        basis.clock, {options.yes, options.verbose, options.line.operation == LineOperation::Repair,
                      options.lines});
    if (std::string reason; !basis.Start(session.Notices(), reason)) {
        return Refuse(reason);
    }
    SystemServices services;
    auto application = MakeApplication(
        basis, services, {session.TheForm(), session.Boxes(), session, session.Notices()});
    // Writing one modem's NV items into another is never answered by --yes.
    if (const std::string refused =
            OpenDocument(*application, options, basis, session.Question());
        !refused.empty()) {
        return Refuse(refused);
    }

    const int exitCode = session.Run(*application);
    session.CloseWindow();
    std::cout << basis.modem.Verdict() << std::flush;
    basis.SettleRecords();
    if (session.EndsAtOnce()) {
        std::cout.flush();
        std::exit(exitCode);  // at once, as after a successful upgrade: the image set stays
    }
    application.reset();
    // Its threads tell the session's notices until they end, and the session goes first.
    basis.records.reset();
    return exitCode;
}

}  // namespace
}  // namespace varnholt

int main(int argc, char** argv) {
    varnholt::PrepareConsoleOutput();
    if (argc > 1 && std::string(argv[1]) == "nv") {
        return varnholt::RunNvCommand(argc - 1, argv + 1);
    }
    if (argc > 1 && std::string(argv[1]) == "records") {
        return varnholt::RunRecordsCommand(argc - 1, argv + 1);
    }
    varnholt::TerminalOptions options;
    if (const std::optional<int> exitCode = varnholt::ParseTerminalOptions(argc, argv, options)) {
        return *exitCode;
    }
    // The transcript is the terminal's, as a scripted run is: --verbose runs there.
    if (const std::optional<int> exitCode =
            options.verbose ? std::nullopt : varnholt::RunWindowIfWanted(argc, argv, options)) {
        return *exitCode;
    }
    return varnholt::Run(options);
}
