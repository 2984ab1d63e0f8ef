#include "sim/port_plan.h"

#include <map>

namespace varnholt::sim {

namespace {

constexpr int kHighestPort = 255;

std::string PortName(int modem, const char* role) {
    return std::string("the ") + role + " port of modem " + std::to_string(modem + 1);
}

}  // namespace

std::string PortPlan::Problem() const {
    std::map<int, std::string> taken;
    for (int modem = 0; modem < modems; ++modem) {
        for (auto [number, role] : {std::pair{DiagPort(modem), "DIAG"}, {AtPort(modem), "AT"}}) {
            const std::string name = PortName(modem, role);
            if (number < 1 || number > kHighestPort) {
                return name + " would be COM" + std::to_string(number) + ", outside COM1 to COM255";
            }
            if (auto [other, fresh] = taken.emplace(number, name); !fresh) {
                return other->second + " and " + name + " would both be COM" +
                       std::to_string(number);
            }
        }
    }
    return {};
}

ModemConfig PortPlan::Modem(const ModemConfig& first, int modem) const {
    ModemConfig config = first;
    config.diagPort = DiagPort(modem);
    config.atPort = AtPort(modem);
    config.esn = first.esn + static_cast<uint32_t>(modem);
    // The serial number's last digits count on; the IMEI keeps its fifteen digits.
    std::string& imei = config.imei;
    for (int carry = modem, i = static_cast<int>(imei.size()) - 1; carry > 0 && i >= 0; --i) {
        const int digit = imei[i] - '0' + carry;
        imei[i] = static_cast<char>('0' + digit % 10);
        carry = digit / 10;
    }
    return config;
}

}  // namespace varnholt::sim
