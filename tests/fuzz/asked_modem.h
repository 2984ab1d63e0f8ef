#pragma once

#include <cstdint>

#include "fuzz_input.h"
#include "sim/modem.h"

namespace varnholt::fuzz {

// The simulated modem as the request targets ask it: the default NV items, new port numbers at
// each restart.
class AskedModem {
  public:
    AskedModem()
        : modem_(
              Config(), [this] { return nextPort_++; }, 0) {}

    sim::SimulatedModem& Modem() { return modem_; }

    // Feeds the rest of the input as what a host writes to the DIAG and AT ports, with time
    // passing in between so that restarts, the boot loader and the flash programmer are reached:
    // pieces of [control][length][bytes]; control bit 0 picks the port, the rest is the time to
    // let pass first, in 100 ms steps. Every reply is taken as it comes.
    void Ask(FuzzInput& input) {
        uint64_t now = 0;
        uint8_t reply[4096];
        while (input.Left() > 0) {
            const uint8_t control = input.Byte();
            const sim::PortRole role = (control & 1) != 0 ? sim::PortRole::At : sim::PortRole::Diag;
            now += (control >> 1) * 100u;
            modem_.Receive(role, input.Bytes(input.Byte() * 8u + 1), now);
            for (sim::PortRole port : {sim::PortRole::Diag, sim::PortRole::At}) {
                while (modem_.Port(port).Take(now + 1000, reply, sizeof reply) > 0) {
                }
            }
        }
        modem_.Advance(now + 60000);
    }

  private:
    static sim::ModemConfig Config() {
        sim::ModemConfig config;
        config.renumberOnRestart = true;
        static const sim::NvStore population = sim::DefaultNvStore(config.imei, config.esn);
        config.nv = population;
        return config;
    }

    int nextPort_ = 20;
    sim::SimulatedModem modem_;
};

}  // namespace varnholt::fuzz
