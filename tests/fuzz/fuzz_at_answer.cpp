// The AT channel's reading of a modem's answer, against a plain reading of the first answer line:
// the text between the first CR LF and the next, refused when it is the word "error".
#include <cctype>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "answering_device.h"
#include "fuzz_input.h"
#include "link/at_channel.h"

namespace varnholt::fuzz {
namespace {

std::optional<std::string> ReferenceAnswerLine(const std::string& answer) {
    const std::string lineEnd = "\r\n";
    const size_t open = answer.find(lineEnd);
    if (open == std::string::npos) {
        return std::nullopt;
    }
    const size_t close = answer.find(lineEnd, open + 2);
    if (close == std::string::npos) {
        return std::nullopt;
    }
    std::string line = answer.substr(open + 2, close - open - 2);
    std::string lower;
    for (char c : line) {
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (lower == "error") {
        return std::nullopt;
    }
    return line;
}

}  // namespace
}  // namespace varnholt::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace varnholt;
    using namespace varnholt::fuzz;
    FuzzInput input(data, size);
    const uint8_t command = input.Byte();
    const std::vector<uint8_t> bytes = input.Rest();
    // The channel takes at most one answer buffer of what arrived.
    const std::string answer(bytes.begin(),
                             bytes.begin() + std::min<size_t>(bytes.size(), AtChannel::kMaxAnswer));

    VirtualClock clock;
    AtChannel channel(
        std::make_unique<AnsweringDevice>(clock, std::vector<AnsweringDevice::Piece>{{20, bytes}}),
        clock);
    channel.Port().Open(4, 115200, 8, 1);
    const std::optional<std::string> expected =
        bytes.empty() ? std::nullopt : ReferenceAnswerLine(answer);
    switch (command % 3) {
        case 0: {
            std::string line;
            const bool answered = channel.Execute("AT+GMR", line);
            Require(answered == expected.has_value());
            Require(!answered || line == *expected);
            break;
        }
        case 1: {
            // "+KDIAG: 6": the digit after the echoed name and its colon and blank.
            const int mode = channel.QueryDiag();
            int reference = 0;
            if (expected && expected->size() > 8 &&
                std::isdigit(static_cast<unsigned char>((*expected)[8]))) {
                reference = (*expected)[8] - '0';
            }
            Require(mode == reference);
            break;
        }
        default: {
            std::string version;
            Require(channel.GetVersion(version) == expected.has_value());
            Require(!expected || expected->find(version) != std::string::npos);
            break;
        }
    }
    return 0;
}
