#pragma once

#include <CLI/CLI.hpp>

#include <string>

#include "nv/nv_restore_mode.h"
#include "ui/application.h"
#include "worker/line_state.h"
#include "worker/message_boxes.h"

namespace varnholt {

// Which job START runs on every line, and how the NV items are restored.
struct LineOperationOptions {
    LineOperation operation = LineOperation::Upgrade;
    NvRestoreMode restoreMode = NvRestoreMode::RfAndImei;
    std::string nvFile;
    // Lets a restore write NV items that carry another modem's identity without asking.
    bool forceIdentity = false;
};

void AddLineOperationOptions(CLI::App& app, LineOperationOptions& options);

// Sets the options on the program; the empty text, or why they cannot be used. Whether another
// modem's NV items may be restored is asked through `question`, which must not answer by itself.
std::string ApplyLineOperationOptions(const LineOperationOptions& options, Application& program,
                                      MessageBoxes& question);

}  // namespace varnholt
