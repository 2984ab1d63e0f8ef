// The simulator's --fault texts, as a test script or a person types them. A text the parser takes
// is a fault of the form it documents: its occurrences count from 1, and an NV item only where the
// text names one. Taken faults are then put on a modem that the rest of the input asks, as the
// request target does: [port and time][length][bytes] pieces.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "asked_modem.h"
#include "fuzz_input.h"
#include "sim/fault.h"

using varnholt::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace varnholt::sim;
    // The fault texts are the input's lines up to the first empty one.
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const size_t end = text.find("\n\n");
    std::string_view faults = text.substr(0, end);
    varnholt::fuzz::AskedModem asked;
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
        asked.Modem().AddFault(*fault);
    }
    if (end == std::string_view::npos) {
        return 0;
    }
    varnholt::fuzz::FuzzInput input(data + end + 2, size - end - 2);
    asked.Ask(input);
    return 0;
}
