#pragma once

#include <CLI/CLI.hpp>

#include <optional>

#include "frontend/program_start.h"

namespace varnholt {

// The terminal face can also show the transcript.
struct TerminalOptions : ProgramOptions {
    bool verbose = false;
};

// The command line of the program, with its settings and exit codes in the help.
void AddTerminalOptions(CLI::App& app, TerminalOptions& options);
// The program's command line, read alike by the terminal program and the window program it hands
// a window run to; nothing when the run may go on, else the exit code (help, a refused option).
std::optional<int> ParseTerminalOptions(int argc, char** argv, TerminalOptions& options);

}  // namespace varnholt
