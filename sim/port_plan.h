#pragma once

#include <string>

#include "sim/modem_config.h"

namespace varnholt::sim {

// The COM numbers of several modems on one bus: modem k (from 0) takes the first modem's DIAG and
// AT numbers plus 2k.
struct PortPlan {
    int firstDiag;
    int firstAt;
    int modems;

    int DiagPort(int modem) const { return firstDiag + 2 * modem; }
    int AtPort(int modem) const { return firstAt + 2 * modem; }
    // What is wrong with the plan: two ports on one number (only one of them could ever be
    // published) or a number beyond COM255. Empty when every port has a number of its own.
    std::string Problem() const;
    // The first modem's configuration for modem k: its ports by the plan, and an ESN and IMEI
    // of its own (the first's plus k), as no two real modems share them.
    ModemConfig Modem(const ModemConfig& first, int modem) const;
};

}  // namespace varnholt::sim
