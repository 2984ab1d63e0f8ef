#include "link/at_channel.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "link/settled_input.h"

namespace varnholt {
namespace {

constexpr uint32_t kPollStepMs = 100;
constexpr std::string_view kLineEnd = "\r\n";

bool IsErrorWord(std::string_view line) {
    constexpr std::string_view kError = "error";
    return line.size() == kError.size() &&
           std::equal(line.begin(), line.end(), kError.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

}  // namespace

AtChannel::AtChannel(std::unique_ptr<SerialDevice> device, Clock& clock)
    : port_(std::move(device)), clock_(clock) {}

AtChannel::~AtChannel() = default;

bool AtChannel::SetTimeout(uint32_t ms) {
    timeoutMs_ = std::min(ms, kMaxTimeoutMs);
    return true;
}

bool AtChannel::SetTries(int32_t count) {
    if (count < 1 || count > 9) {
        return false;
    }
    tries_ = count;
    return true;
}

bool AtChannel::SetCommand(const std::string& command) {
    command_ = command + '\r';
    return true;
}

bool AtChannel::SendCommand() {
    const auto* bytes = reinterpret_cast<const uint8_t*>(command_.data());
    const auto length = static_cast<uint32_t>(command_.size());
    bool answered = false;
    for (int32_t attempt = 0; attempt < tries_ && !answered; ++attempt) {
        if (port_.Write(bytes, length) < length) {
            continue;
        }
        // The answer is complete once the queue stops growing for one polling step.
        const SettledInput input =
            WaitForSettledInput(port_, clock_, {kPollStepMs, kPollStepMs}, timeoutMs_);
        answered = input.count >= 1;
    }
    if (!answered) {
        return false;
    }
    // Anything beyond the answer buffer stays queued until the next command's write discards it.
    answer_.assign(kMaxAnswer, '\0');
    answer_.resize(port_.Read(reinterpret_cast<uint8_t*>(answer_.data()), kMaxAnswer));
    return true;
}

bool AtChannel::ParseAnswerLine(std::string& line) {
    // An echo ends in a lone carriage return, so the first CR LF opens the first answer line.
    const size_t open = answer_.find(kLineEnd);
    if (open == std::string::npos) {
        return false;
    }
    const size_t begin = open + kLineEnd.size();
    const size_t close = answer_.find(kLineEnd, begin);
    if (close == std::string::npos) {
        return false;
    }
    line = answer_.substr(begin, close - begin);
    return !IsErrorWord(line);
}

bool AtChannel::Execute(const std::string& command, std::string& line) {
    return SetCommand(command) && SendCommand() && ParseAnswerLine(line);
}

bool AtChannel::GetVersion(std::string& version) {
    std::string line;
    if (!Execute("AT+GMR", line)) {
        return false;
    }
    // The word after the first blank ("+GMR: V1.2 ..."); a last word runs to the end of the line.
    const size_t blank = line.find(' ');
    const size_t begin = blank == std::string::npos ? 0 : blank + 1;
    version = line.substr(begin, line.find(' ', begin) - begin);
    return true;
}

bool AtChannel::SetDiag(int n) {
    std::string line;
    return Execute("AT+KDIAG=" + std::to_string(n), line);
}

int AtChannel::QueryDiag() {
    // The answer repeats the command name with a colon and a blank: "+KDIAG: 6".
    constexpr size_t kEchoedName = 8;
    std::string line;
    if (!Execute("AT+KDIAG?", line) || line.size() <= kEchoedName) {
        return 0;
    }
    const char digit = line[kEchoedName];
    return std::isdigit(static_cast<unsigned char>(digit)) ? digit - '0' : 0;
}

bool AtChannel::SendRaw(const std::string& command) {
    std::string line;
    return Execute(command, line);
}

}  // namespace varnholt
