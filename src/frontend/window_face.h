#pragma once

#include <optional>

#include "frontend/program_start.h"

namespace varnholt {

// Runs the program in its window when that face is wanted and can be shown: not with --terminal
// or --yes, not without a display, never in the Windows console twin. Nothing when the terminal
// face is to run instead; otherwise the exit code.
std::optional<int> RunWindowIfWanted(int argc, char** argv, const ProgramOptions& options);

}  // namespace varnholt
