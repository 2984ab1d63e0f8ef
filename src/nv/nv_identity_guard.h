#pragma once

#include <functional>
#include <string>

#include "nv/nv_line.h"

namespace varnholt {

// Asks the operator whether NV items that carry another modem's identity may be written all the
// same; true only on an explicit yes.
using NvIdentityConfirmation = std::function<bool(int line, const std::string& question)>;

// Runs before a restore from the line's own backup touches the modem: the file's ESN and IMEI
// are compared with the modem's, and when they differ nothing may be written unless the
// operator confirms. True when the restore may go on; a file that cannot be read is left to the
// restore to report.
bool GuardNvIdentity(NvLine& nv, const std::string& path, const NvIdentityConfirmation& confirm);
// The default file is written into any modem, but the transcript says whose items it carries.
void LogNvFileIdentity(NvLine& nv, const std::string& path);

}  // namespace varnholt
