/*
 * Declares an AT command channel that owns its serial port and keeps a command, an answer, a
 * time-out and a try count as state between calls. The channel cannot be copied.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "link/serial_port.h"
#include "platform/clock.h"

namespace varnholt {

// The line's AT-port channel: one command at a time, first answer line back.
class AtChannel {
public:
    static constexpr uint32_t kMaxTimeoutMs = 5000;
    static constexpr uint32_t kMaxAnswer = 256;

    AtChannel(std::unique_ptr<SerialDevice> device, Clock& clock);
    virtual ~AtChannel();
    AtChannel(const AtChannel&) = delete;
    AtChannel& operator=(const AtChannel&) = delete;

    SerialPort& Port() { return port_; }

    bool SetTimeout(uint32_t ms);
    bool SetTries(int32_t count);
    bool SetCommand(const std::string& command);
    bool SendCommand();
    bool ParseAnswerLine(std::string& line);
    bool Execute(const std::string& command, std::string& line);
    bool GetVersion(std::string& version);
    bool SetDiag(int n);
    int QueryDiag();
    bool SendRaw(const std::string& command);

    // Hands out the member itself, not a copy, so copy the text if a later call on the channel may
    // change it.
    const std::string& Answer() const { return answer_; }

private:
    SerialPort port_;
    // Held by reference: the clock must outlive the channel.
    Clock& clock_;
    std::string command_;
    std::string answer_;
    uint32_t timeoutMs_ = kMaxTimeoutMs;
    int32_t tries_ = 3;
};

}  // namespace varnholt
