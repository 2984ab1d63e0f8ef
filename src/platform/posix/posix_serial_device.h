#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>

#include "platform/clock.h"
#include "platform/serial_device.h"

namespace varnholt {

// A termios device reached through <state>/ports/comN, the way Wine maps COM numbers to devices.
// Raw mode, VMIN=0/VTIME=0: a read of an empty queue returns 0 at once.
class PosixSerialDevice : public SerialDevice {
  public:
    static constexpr int kWriteWaitMs = 10000;

    PosixSerialDevice(std::filesystem::path stateFolder, Clock& clock);
    ~PosixSerialDevice() override;

    bool Open(int portNumber, int baudRate, int dataBits, int stopBits) override;
    void Close() override;
    uint32_t Write(const uint8_t* data, uint32_t length, Purge purge) override;
    uint32_t BytesAvailable() override;
    uint32_t Read(uint8_t* buffer, uint32_t maxLength) override;
    bool WaitForInput(Clock& clock, uint32_t timeoutMs) override;

  private:
    bool WaitWritable(int timeoutMs);

    std::filesystem::path stateFolder_;
    Clock& clock_;
    int fd_ = -1;
    dev_t device_ = 0;
};

class PosixSerialDeviceFactory : public SerialDeviceFactory {
  public:
    PosixSerialDeviceFactory(std::filesystem::path stateFolder, Clock& clock);
    std::unique_ptr<SerialDevice> Create() override;

  private:
    std::filesystem::path stateFolder_;
    Clock& clock_;
};

}  // namespace varnholt
