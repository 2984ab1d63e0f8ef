#pragma once

#include <string>

#include "nv/nv_restore_mode.h"
#include "sim/modem_config.h"
#include "worker/line_state.h"

namespace CLI {
class App;
}

namespace varnholt {

// Which job START runs on every line, and how the NV items are restored.
struct LineOperationOptions {
    LineOperation operation = LineOperation::Upgrade;
    NvRestoreMode restoreMode = NvRestoreMode::RfAndImei;
    std::string nvFile;
    // Lets a restore write NV items that carry another modem's identity without asking.
    bool forceIdentity = false;
};

// What every face of the program takes from the command line.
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
    LineOperationOptions line;
};

// --simulate and its --start-in, the same in every face.
void AddSimulateOptions(CLI::App& app, ProgramOptions& options);

// --operation, --restore-mode, --nv-file and --force-identity, the same in every face.
void AddLineOperationOptions(CLI::App& app, LineOperationOptions& options);

// --lines, the same in every face: a count outside 1 to 8 is refused as a bad setting.
void AddLinesOption(CLI::App& app, ProgramOptions& options);

}  // namespace varnholt
