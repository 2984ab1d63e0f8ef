#pragma once

#include <cstdint>
#include <memory>

#include "platform/serial_device.h"

namespace varnholt {

// One COM port of a line. Keeps the open flag so that every platform behaves alike: Open on an
// open port keeps the old port, and Read/BytesAvailable on a closed port return 0.
class SerialPort {
  public:
    explicit SerialPort(std::unique_ptr<SerialDevice> device);
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    bool Open(int portNumber, int baudRate, int dataBits, int stopBits);
    bool Close();
    bool IsOpen() const { return open_; }
    // Discards unread input first, so a reply that arrived after the last read is lost.
    uint32_t Write(const uint8_t* data, uint32_t length);
    // Keeps unread input: late acknowledgements of earlier stream writes stay readable.
    uint32_t WriteKeepInput(const uint8_t* data, uint32_t length);
    uint32_t BytesAvailable();
    uint32_t Read(uint8_t* buffer, uint32_t maxLength);
    // True once input is queued, false after timeoutMs; a closed port waits out the time.
    bool WaitForInput(Clock& clock, uint32_t timeoutMs);

  private:
    std::unique_ptr<SerialDevice> device_;
    bool open_ = false;
};

}  // namespace varnholt
