#pragma once

#include <cstdint>
#include <memory>

#include "platform/clock.h"

namespace varnholt {

// One serial device, opened by COM number. Implementations: Win32 COM port, POSIX termios device
// behind <state>/ports/comN, and in-process devices for tests and the simulated modem.
class SerialDevice {
  public:
    enum class Purge {
        InputAndOutput,  // discard unread input and pending output
        OutputOnly,      // keep what has been received and not yet read
    };

    virtual ~SerialDevice() = default;

    // Called only on a closed device.
    virtual bool Open(int portNumber, int baudRate, int dataBits, int stopBits) = 0;
    // Called only on an open device.
    virtual void Close() = 0;
    // Purges as asked, then writes the whole buffer; returns the count written, 0 on failure.
    virtual uint32_t Write(const uint8_t* data, uint32_t length, Purge purge) = 0;
    virtual uint32_t BytesAvailable() = 0;
    // Reads at most min(maxLength, queued bytes); never waits for bytes to arrive.
    virtual uint32_t Read(uint8_t* buffer, uint32_t maxLength) = 0;
    // Returns once input is queued (true) or timeoutMs has passed (false), sleeping and parking
    // on the clock, so that virtual time goes on meanwhile. True only when BytesAvailable would
    // now be above 0. The base polls BytesAvailable every millisecond; devices with a wait of
    // their own use it instead.
    virtual bool WaitForInput(Clock& clock, uint32_t timeoutMs);
};

class SerialDeviceFactory {
  public:
    virtual ~SerialDeviceFactory() = default;
    virtual std::unique_ptr<SerialDevice> Create() = 0;
};

}  // namespace varnholt
