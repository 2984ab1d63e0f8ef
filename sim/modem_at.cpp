// The AT command set of the modem's AT port.
#include "sim/modem.h"

namespace varnholt::sim {

namespace {

constexpr char kOk[] = "\r\nOK\r\n";
constexpr char kError[] = "\r\nERROR\r\n";

// The result already ends with the final OK, so a branch that uses it must not append kOk as well.
std::string InfoLine(const std::string& line) {
    return "\r\n" + line + "\r\n" + kOk;
}

}  // namespace

std::optional<SimulatedModem::Reply> SimulatedModem::HandleAt(const std::string& line,
                                                              const std::string& command,
                                                              const Exchange& exchange) {
    // The echo shows the command as typed, by the echo setting from before the command.
    std::string answer = echo_ ? line + "\r" : "";
    // Tested ahead of the commands, so a forced error leaves echo_ and memory_ untouched even for
    // a command that would change them.
    if (exchange.Has(FaultAction::AtError)) {
        answer += kError;
    } else if (command == "AT") {
        answer += kOk;
    } else if (command == "ATE0" || command == "ATE1") {
        echo_ = command == "ATE1";
        answer += kOk;
    } else if (command == "AT+GMR") {
        answer += InfoLine("+GMR: " + memory_.firmware.version + " 1 [" +
                           std::string(kFirmwareDate) + "]");
    } else if (command == "AT+KDIAG?") {
        answer += InfoLine("+KDIAG: " + std::to_string(memory_.kdiagMode));
    } else if (command == "AT+KDIAG=0" || command == "AT+KDIAG=6") {
        // The branch admits just two spellings, so the last character yields 0 or 6 and needs no
        // further range check.
        memory_.kdiagMode = command.back() - '0';
        // Mode 6 shows the DIAG port and mode 0 takes it away; the AT port is not touched here.
        SetPresent(PortRole::Diag, memory_.kdiagMode == 6);
        answer += kOk;
    } else if (command == "AT+KCDRUN=E" || command == "AT+KCDRUN=8" || command == "AT+KCDRUN=F" ||
               command == "AT+KCDRUN=9") {
        answer += kOk;
    } else {
        answer += kError;
    }
    return Reply{Reply::Framing::Text, {answer.begin(), answer.end()}};
}

}  // namespace varnholt::sim
