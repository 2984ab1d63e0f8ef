#pragma once

#include <string>

#include "nv/nv_restore_mode.h"
#include "worker/line_context.h"

namespace varnholt {

// How an NV backup or restore ended, for the terminal to say also without the transcript: the
// job's last text and the file it wrote or read; that a restore in mode none wrote nothing. The
// empty text for the other jobs, whose boxes say how they ended. `firstLine` holds the default NV
// file that serves every line.
std::string RunEndText(LineContext& line, LineContext& firstLine, NvRestoreMode mode, bool passed,
                       const std::string& lastText);

}  // namespace varnholt
