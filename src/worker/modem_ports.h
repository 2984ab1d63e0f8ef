#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/registry.h"

namespace varnholt {

class LineContext;

// Reads the modem's DIAG and DATA port numbers from its drivers' registry entries into the
// line's record. A number is stored only when it was found. True when the DIAG port was found.
bool FindModemPorts(LineContext& context);

// A value that the simulated modem's driver entries carry under "Device Parameters" beside
// "PortName", and that no real driver writes: the simulated modem tells itself apart by it.
inline constexpr std::string_view kSimulatedModemValue = "VarnholtSimulatedModem";

// Whether the modem's driver entry for the given COM port carries the simulated modem's value.
bool IsSimulatedModemPort(Registry& registry, int portNumber);

// The number in a port name such as "COM12": the leading digits after the first three
// characters, or 0.
int PortNumberFromName(const std::string& portName);

}  // namespace varnholt
