#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace varnholt::sim {

struct RegistryEntry {
    std::string key;  // under HKEY_LOCAL_MACHINE, backslashes as on Windows
    std::string name;
    std::variant<uint32_t, std::string> value;

    bool operator==(const RegistryEntry&) const = default;
};

// One COM port a driver service has a device instance for.
struct DriverPort {
    std::string service;
    std::string instance;  // device instance identifier
    int portNumber;
};

// The values the modem's drivers keep: per service its Enum key with "Count" and the instance
// identifiers named "0" to Count−1 (the most recently added last), per instance its
// "Device Parameters" key with "PortName" and the value by which the tool knows a simulated
// modem (no real driver writes it). Services listed in known have an Enum key even with no
// instance present, as a loaded driver keeps it. Ports are given in the order they appeared.
std::vector<RegistryEntry> DriverRegistryEntries(const std::vector<std::string>& knownServices,
                                                 const std::vector<DriverPort>& ports);

}  // namespace varnholt::sim
