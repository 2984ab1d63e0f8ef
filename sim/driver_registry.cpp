/*
 * Builds the registry values that describe a set of COM ports, as a flat list. Ports are first
 * grouped by service to write the Enum keys, then walked once more for their own device
 * parameters.
 */
#include "sim/driver_registry.h"

#include <map>

#include "worker/modem_ports.h"

namespace varnholt::sim {

namespace {

std::string ServiceEnumKey(const std::string& service) {
    return "SYSTEM\\CurrentControlSet\\Services\\" + service + "\\Enum";
}

}  // namespace

std::vector<RegistryEntry> DriverRegistryEntries(const std::vector<std::string>& knownServices,
                                                 const std::vector<DriverPort>& ports) {
    std::map<std::string, std::vector<const DriverPort*>> byService;
    for (const std::string& service : knownServices) {
        // Looking the service up creates its empty list, so a service without ports still gets a
        // "Count" of 0.
        byService[service];
    }
    for (const DriverPort& port : ports) {
        // Appending keeps the given order within a service. The pointers lead into ports, which
        // must stay unchanged while they are in use.
        byService[port.service].push_back(&port);
    }
    std::vector<RegistryEntry> values;
    for (const auto& [service, instances] : byService) {
        const std::string key = ServiceEnumKey(service);
        values.push_back({key, "Count", static_cast<uint32_t>(instances.size())});
        // Numbering restarts at "0" for each service.
        for (size_t i = 0; i < instances.size(); ++i) {
            values.push_back({key, std::to_string(i), instances[i]->instance});
        }
    }
    for (const DriverPort& port : ports) {
        const std::string parameters =
            "SYSTEM\\CurrentControlSet\\Enum\\" + port.instance + "\\Device Parameters";
        values.push_back({parameters, "PortName", "COM" + std::to_string(port.portNumber)});
        values.push_back({parameters, std::string(kSimulatedModemValue), uint32_t{1}});
    }
    return values;
}

}  // namespace varnholt::sim
