// The simulator's --fault texts, as a test script or a person types them. A text the parser takes
// is a fault of the form it documents: its occurrences count from 1, and an NV item only where the
// text names one. Taken faults are then put on a modem that the rest of the input asks, as the
// request target does: [port and time][length][bytes] pieces.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz_input.h"
#include "sim/fault.h"
#include "sim/modem.h"

namespace {

void Require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace varnholt::sim;
    // The fault texts are the input's lines up to the first empty one.
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const size_t end = text.find("\n\n");
    std::string_view faults = text.substr(0, end);
    ModemConfig config;
    config.renumberOnRestart = true;
    static const NvStore population = DefaultNvStore(config.imei, config.esn);
    config.nv = population;
    int nextPort = 20;
    SimulatedModem modem(
        config, [&nextPort] { return nextPort++; }, 0);
    while (!faults.empty()) {
        const size_t lineEnd = faults.find('\n');
        const std::string_view line = faults.substr(0, lineEnd);
        faults =
            lineEnd == std::string_view::npos ? std::string_view() : faults.substr(lineEnd + 1);
        const std::optional<Fault> fault = ParseFault(line);
        if (!fault) {
            continue;
        }
        Require(fault->first >= 1);
        Require(!fault->item || line.find('#') != std::string_view::npos);
        modem.AddFault(*fault);
    }
    if (end == std::string_view::npos) {
        return 0;
    }
    varnholt::fuzz::FuzzInput input(data + end + 2, size - end - 2);
    uint64_t now = 0;
    uint8_t reply[4096];
    while (input.Left() > 0) {
        const uint8_t control = input.Byte();
        const PortRole role = (control & 1) != 0 ? PortRole::At : PortRole::Diag;
        now += (control >> 1) * 100u;
        modem.Receive(role, input.Bytes(input.Byte() * 8u + 1), now);
        for (PortRole port : {PortRole::Diag, PortRole::At}) {
            while (modem.Port(port).Take(now + 1000, reply, sizeof reply) > 0) {
            }
        }
    }
    modem.Advance(now + 60000);
    return 0;
}
