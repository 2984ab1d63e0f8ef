#include "frontend/cli/terminal_options.h"

#include "platform/process_exit.h"

namespace varnholt {

void AddTerminalOptions(CLI::App& app, TerminalOptions& options) {
    app.description(
        "Varnholt upgrades the firmware of an MSM6246 USB modem and keeps its NV items.\n"
        "Settings from the environment: VARNHOLT_SPC (six-digit service programming code, "
        "default 000000), VARNHOLT_USB_VID (USB vendor id of the re-plug, default 05C6), "
        "VARNHOLT_STATE_DIR (folder of the port links and the registry file), "
        "VARNHOLT_PACING (fast, the default, or design: the design's reply polling), "
        "VARNHOLT_QUIET_GAP_MS (quiet time after a reply's closing flag, default 2; stream "
        "block replies need none), "
        "VARNHOLT_DIAG_INTERFACE and VARNHOLT_AT_INTERFACE (Linux: the USB interface numbers of "
        "the modem's DIAG and AT ports in hex, as -ifNN- in /dev/serial/by-id, default 00 and "
        "01; a modem without a port on one of them has its first two ports taken in order), "
        "VARNHOLT_NV_COPIES (how many dated copies of a line's NV backup are kept beside it, "
        "the oldest removed first, default 10), "
        "VARNHOLT_RECORDS_URL (Linux: a PostgreSQL URL that every run's record is also sent "
        "to).\n"
        "varnholt records --help: the record of every run; varnholt nv --help: the NV backups.");
    app.footer(
        "Exit codes:\n"
        "  0  the upgrade succeeded (or the job that was run passed)\n"
        "  1  the job failed\n"
        "  2  the command line, a setting or the document file was refused\n"
        "  3  the program was closed while a job ran, and the job was stopped\n"
        "  4  START was refused: no modem answered, or the image set is incomplete\n"
        "  5  the install folder could not be created\n"
        "  6  another instance runs, or the single-instance lock could not be taken\n"
        "  7  the program was closed before any job had run");
    AddSimulateOptions(app, options);
    app.add_flag("--yes", options.yes,
                 "press START as soon as a modem is found and answer the jobs' message boxes, in "
                 "the terminal (closing while a job runs is still asked)");
    app.add_flag("--verbose", options.verbose,
                 "print line 0's transcript (the ActionLog's entries) as it grows");
    AddLinesOption(app, options);
    AddLineOperationOptions(app, options.line);
    app.add_option("document", options.documentFile, "a document file of eight line records")
        ->check(CLI::ExistingFile);
    app.add_flag("--terminal", options.terminal,
                 "run in the terminal even where a window could be shown");
}

std::optional<int> ParseTerminalOptions(int argc, char** argv, TerminalOptions& options) {
    CLI::App app;
    AddTerminalOptions(app, options);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // CLI11 reports a request for help as a ParseError too; exit prints the help or the error
        // message and returns 0 only for the former kind.
        const int code = app.exit(error);
        // The library's own error numbers are folded into the one code that the help lists for a
        // refused command line.
        return code == 0 ? 0 : kExitBadSetting;
    }
    return std::nullopt;
}

}  // namespace varnholt
