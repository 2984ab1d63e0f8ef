#pragma once

#include "frontend/program_start.h"

namespace varnholt {

// The whole program in its Qt window, until the window closes or a job ends the process.
int RunWindow(int argc, char** argv, const ProgramOptions& options);

}  // namespace varnholt
