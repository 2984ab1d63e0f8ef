#pragma once

#include <string>

#include "sim/modem_config.h"

namespace CLI {
class App;
}

namespace varnholt {

// What both faces of the program take from the command line.
struct ProgramOptions {
    bool simulate = false;
    bool yes = false;
    bool terminal = false;
    // How many lines run and are shown, from line 0 on: 1, the operator's one line, up to all
    // eight. With --simulate, one simulated modem per line.
    int lines = 1;
    // With --simulate: where the simulated modems start.
    sim::StartIn startIn = sim::StartIn::Firmware;
    std::string documentFile;
};

// --simulate and its --start-in, the same in every face.
void AddSimulateOptions(CLI::App& app, ProgramOptions& options);

// --lines, the same in every face: a count outside 1 to 8 is refused as a bad setting.
void AddLinesOption(CLI::App& app, ProgramOptions& options);

}  // namespace varnholt
