#pragma once

#include <string>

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
};

}  // namespace varnholt::sim
