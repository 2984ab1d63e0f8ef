// The simulated modem's request parser, fed what a host (the tool or another peer) might write to
// its DIAG and AT ports, time passing in between (AskedModem).
#include "asked_modem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    varnholt::fuzz::FuzzInput input(data, size);
    varnholt::fuzz::AskedModem().Ask(input);
    return 0;
}
