#pragma once

#include <CLI/CLI.hpp>

#include <string>

#include "nv/nv_restore_mode.h"
#include "ui/varnholt_doc.h"
#include "worker/line_state.h"

namespace varnholt {

// Which job START runs on line 0, and how the NV items are restored.
struct LineOperationOptions {
    LineOperation operation = LineOperation::Upgrade;
    NvRestoreMode restoreMode = NvRestoreMode::RfAndImei;
    std::string nvFile;
    // Lets a restore write NV items that carry another modem's identity without asking.
    bool forceIdentity = false;
};

void AddLineOperationOptions(CLI::App& app, LineOperationOptions& options);

// Sets the options on the document; the empty text, or why they cannot be used.
std::string ApplyLineOperationOptions(const LineOperationOptions& options, CVarnholtDoc& doc);

}  // namespace varnholt
