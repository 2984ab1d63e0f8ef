#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/registry.h"

namespace varnholt {

class LineContext;

// Reads the DIAG and DATA port numbers of the line's modem from its drivers' registry entries
// into the line's record. Of several modems the line takes its own (ModemClaims). A number is
// stored only when it was found. True when the DIAG port was found.
bool FindModemPorts(LineContext& context);

// Whether a driver entry lists a DIAG port of that number, of whichever modem.
bool DiagPortListed(Registry& registry, int portNumber);

// Where a device instance sits on the USB bus, the same for every interface of one modem: its
// identifier's last part, less the interface number of a composite device's interface
// ("USB\VID_05C6&PID_9002&MI_01\6&1D2A&0&0001" gives "6&1D2A&0"; "...\1-1.2" gives "1-1.2").
std::string DeviceLocation(const std::string& instance);

// A value that the simulated modem's driver entries carry under "Device Parameters" beside
// "PortName", and that no real driver writes: the simulated modem tells itself apart by it.
inline constexpr std::string_view kSimulatedModemValue = "VarnholtSimulatedModem";

// Whether the modem's driver entry for the given COM port carries the simulated modem's value.
bool IsSimulatedModemPort(Registry& registry, int portNumber);

// The number in a port name such as "COM12": the leading digits after the first three
// characters, or 0.
int PortNumberFromName(const std::string& portName);

}  // namespace varnholt
