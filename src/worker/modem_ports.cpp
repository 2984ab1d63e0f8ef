#include "worker/modem_ports.h"

#include <array>
#include <cctype>
#include <climits>
#include <string_view>

#include "worker/line_context.h"
#include "worker/workbench.h"

namespace varnholt {

namespace {

constexpr std::array<std::string_view, 4> kDataServices = {"ORVANEusbmdm6k", "PELLAMusbmdm6k",
                                                           "qcusbmdm6k", "HSPADataCardusbmdm6k"};
constexpr std::array<std::string_view, 4> kDiagServices = {"ORVANEusbser6k", "PELLAMusbser6k",
                                                           "qcusbser6k", "HSPADataCardusbser6k"};

std::string ServiceEnumKey(std::string_view service) {
    return "SYSTEM\\CurrentControlSet\\Services\\" + std::string(service) + "\\Enum";
}

std::string DeviceParametersKey(const std::string& instance) {
    return "SYSTEM\\CurrentControlSet\\Enum\\" + instance + "\\Device Parameters";
}

// The device instance most recently added under the first service that has one.
std::optional<std::string> FindInstance(Registry& registry,
                                        const std::array<std::string_view, 4>& services) {
    for (std::string_view service : services) {
        const std::string key = ServiceEnumKey(service);
        const std::optional<uint32_t> count = registry.ReadDword(key, "Count");
        if (!count || *count == 0) {
            continue;
        }
        if (auto instance = registry.ReadString(key, std::to_string(*count - 1))) {
            return instance;
        }
    }
    return std::nullopt;
}

std::optional<int> FindPort(Registry& registry, const std::array<std::string_view, 4>& services) {
    const std::optional<std::string> instance = FindInstance(registry, services);
    if (!instance) {
        return std::nullopt;
    }
    const std::optional<std::string> portName =
        registry.ReadString(DeviceParametersKey(*instance), "PortName");
    if (!portName) {
        return std::nullopt;
    }
    return PortNumberFromName(*portName);
}

}  // namespace

bool IsSimulatedModemPort(Registry& registry, int portNumber) {
    for (const auto* services : {&kDiagServices, &kDataServices}) {
        for (std::string_view service : *services) {
            const std::string key = ServiceEnumKey(service);
            const uint32_t count = registry.ReadDword(key, "Count").value_or(0);
            for (uint32_t i = 0; i < count; ++i) {
                const std::optional<std::string> instance =
                    registry.ReadString(key, std::to_string(i));
                if (!instance) {
                    continue;
                }
                const std::string parameters = DeviceParametersKey(*instance);
                const std::optional<std::string> portName =
                    registry.ReadString(parameters, "PortName");
                if (portName && PortNumberFromName(*portName) == portNumber) {
                    return registry.ReadDword(parameters, std::string(kSimulatedModemValue))
                               .value_or(0) == 1;
                }
            }
        }
    }
    return false;
}

int PortNumberFromName(const std::string& portName) {
    int number = 0;
    for (size_t i = 3; i < portName.size() && std::isdigit(static_cast<unsigned char>(portName[i]));
         ++i) {
        if (number > (INT_MAX - 9) / 10) {
            break;  // no COM port has such a number; stop before the value overflows
        }
        number = number * 10 + (portName[i] - '0');
    }
    return number;
}

bool FindModemPorts(LineContext& context) {
    Registry& registry = context.Bench().TheRegistry();
    if (const std::optional<int> dataPort = FindPort(registry, kDataServices)) {
        context.SetDataPort(*dataPort);
    }
    const std::optional<int> diagPort = FindPort(registry, kDiagServices);
    if (!diagPort) {
        return false;
    }
    context.SetDiagPort(*diagPort);
    return true;
}

}  // namespace varnholt
