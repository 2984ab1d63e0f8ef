#pragma once

#include <optional>
#include <string>

#include "platform/registry.h"

namespace varnholt {

class LineContext;

// Reads the modem's DIAG and DATA port numbers from its drivers' registry entries into the
// line's record. A number is stored only when it was found. True when the DIAG port was found.
bool FindModemPorts(LineContext& context);

// The number in a port name such as "COM12": the leading digits after the first three
// characters, or 0.
int PortNumberFromName(const std::string& portName);

}  // namespace varnholt
