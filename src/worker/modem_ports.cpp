#include "worker/modem_ports.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <string_view>
#include <vector>

#include "link/phone_link.h"
#include "link/serial_port.h"
#include "worker/line_context.h"
#include "worker/modem_claims.h"
#include "worker/modem_control.h"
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

struct PortInstance {
    std::string location;
    std::optional<int> port;  // nothing when the instance has no "PortName"
};

// The device instances of the first service that has one, the most recently added first.
std::vector<PortInstance> FindInstances(Registry& registry,
                                        const std::array<std::string_view, 4>& services) {
    for (std::string_view service : services) {
        const std::string key = ServiceEnumKey(service);
        const std::optional<uint32_t> count = registry.ReadDword(key, "Count");
        if (!count || *count == 0 || !registry.ReadString(key, std::to_string(*count - 1))) {
            continue;
        }
        std::vector<PortInstance> instances;
        for (uint32_t i = *count; i-- > 0;) {
            if (const std::optional<std::string> instance =
                    registry.ReadString(key, std::to_string(i))) {
                const std::optional<std::string> portName =
                    registry.ReadString(DeviceParametersKey(*instance), "PortName");
                instances.push_back(
                    {DeviceLocation(*instance),
                     portName ? std::optional(PortNumberFromName(*portName)) : std::nullopt});
            }
        }
        return instances;
    }
    return {};
}

// The modems present: each DIAG port with the DATA port at the same USB location, or, where the
// locations tell nothing, the one as recently added; a DATA port left over is a modem whose
// DIAG port has not come (yet).
std::vector<PresentModem> PresentModems(Registry& registry) {
    const std::vector<PortInstance> diag = FindInstances(registry, kDiagServices);
    const std::vector<PortInstance> data = FindInstances(registry, kDataServices);
    std::vector<bool> paired(data.size(), false);
    std::vector<PresentModem> modems;
    for (size_t i = 0; i < diag.size(); ++i) {
        if (!diag[i].port) {
            continue;
        }
        auto same = std::find_if(data.begin(), data.end(), [&](const PortInstance& at) {
            return at.location == diag[i].location;
        });
        size_t match = same != data.end() ? static_cast<size_t>(same - data.begin()) : i;
        const bool locatedElsewhere =
            same == data.end() && match < data.size() &&
            std::any_of(diag.begin(), diag.end(),
                        [&](const PortInstance& d) { return d.location == data[match].location; });
        PresentModem modem{diag[i].location, *diag[i].port, std::nullopt};
        if (match < data.size() && !paired[match] && !locatedElsewhere) {
            paired[match] = true;
            modem.dataPort = data[match].port;
        }
        modems.push_back(modem);
    }
    for (size_t i = 0; i < data.size(); ++i) {
        if (!paired[i] && data[i].port) {
            modems.push_back({data[i].location, std::nullopt, data[i].port});
        }
    }
    return modems;
}

}  // namespace

bool DiagPortListed(Registry& registry, int portNumber) {
    const std::vector<PortInstance> diag = FindInstances(registry, kDiagServices);
    return std::any_of(diag.begin(), diag.end(),
                       [&](const PortInstance& instance) { return instance.port == portNumber; });
}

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

std::string DeviceLocation(const std::string& instance) {
    std::string location = instance.substr(instance.rfind('\\') + 1);
    // An interface of a composite device: its parent's prefix, then the interface's number.
    if (std::count(location.begin(), location.end(), '&') >= 3) {
        location.erase(location.rfind('&'));
    }
    return location;
}

namespace {

// A job's modem that is not where it was may have come back elsewhere: each modem that may be
// it is asked for its ESN on the line's own DIAG link. A port that turns out to be another
// modem's is closed again, so that nothing the job sends later reaches that modem.
std::optional<PresentModem> FindByEsn(LineContext& context,
                                      const std::vector<PresentModem>& present) {
    ModemClaims& claims = context.Bench().Claims();
    const int line = context.Line();
    SerialPort& port = context.Link().Port();
    for (const PresentModem& suspect : claims.Suspects(line, present)) {
        if (!claims.Reserve(line, suspect)) {
            continue;
        }
        uint32_t esn = 0;
        const bool answered =
            OpenDiagPort(context, *suspect.diagPort) && context.Link().GetEsn(esn);
        if (claims.Settle(line, suspect, answered ? std::optional(esn) : std::nullopt)) {
            return suspect;
        }
        if (port.IsOpen()) {
            port.Close();
        }
    }
    return std::nullopt;
}

}  // namespace

bool FindModemPorts(LineContext& context) {
    Workbench& bench = context.Bench();
    const std::vector<PresentModem> present = PresentModems(bench.TheRegistry());
    const bool busy = context.IsBusy();
    std::optional<PresentModem> modem = bench.Claims().Match(context.Line(), busy, present);
    if (!modem && busy) {
        modem = FindByEsn(context, present);
    }
    if (!modem) {
        return false;
    }
    if (modem->dataPort) {
        context.SetDataPort(*modem->dataPort);
    }
    if (!modem->diagPort) {
        return false;
    }
    context.SetDiagPort(*modem->diagPort);
    return true;
}

}  // namespace varnholt
