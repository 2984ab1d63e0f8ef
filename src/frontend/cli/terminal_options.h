#pragma once

#include <CLI/CLI.hpp>

#include "frontend/cli/line_operation_options.h"
#include "frontend/program_start.h"

namespace varnholt {

// The terminal face also runs the other jobs of a line, and can show the transcript.
struct TerminalOptions : ProgramOptions {
    LineOperationOptions line;
    bool verbose = false;
};

// The command line of the program, with its settings and exit codes in the help.
void AddTerminalOptions(CLI::App& app, TerminalOptions& options);

}  // namespace varnholt
