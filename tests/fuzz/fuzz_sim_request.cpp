// The simulated modem's request parser, fed what a host (the tool or another peer) might write to
// its DIAG and AT ports, with time passing in between so that restarts, the boot loader and the
// flash programmer are reached. Input: pieces of [control][length][bytes]; control bit 0 picks
// the port, the rest is the time to let pass first, in 100 ms steps.
#include <cstdint>

#include "fuzz_input.h"
#include "sim/modem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace varnholt::sim;
    varnholt::fuzz::FuzzInput input(data, size);
    ModemConfig config;
    config.renumberOnRestart = true;
    static const NvStore population = DefaultNvStore(config.imei, config.esn);
    config.nv = population;
    int nextPort = 20;
    SimulatedModem modem(
        config, [&nextPort] { return nextPort++; }, 0);
    uint64_t now = 0;
    uint8_t reply[4096];
    while (input.Left() > 0) {
        const uint8_t control = input.Byte();
        const PortRole role = (control & 1) != 0 ? PortRole::At : PortRole::Diag;
        now += (control >> 1) * 100u;
        const std::vector<uint8_t> bytes = input.Bytes(input.Byte() * 8u + 1);
        modem.Receive(role, bytes, now);
        for (PortRole port : {PortRole::Diag, PortRole::At}) {
            while (modem.Port(port).Take(now + 1000, reply, sizeof reply) > 0) {
            }
        }
    }
    modem.Advance(now + 60000);
    return 0;
}
