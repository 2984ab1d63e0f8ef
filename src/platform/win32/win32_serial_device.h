#pragma once

#include <windows.h>

#include <memory>

#include "platform/clock.h"
#include "platform/serial_device.h"

namespace varnholt {

// A COM port in overlapped mode. Overlapped I/O only bounds each write and read; nothing is left
// outstanding across calls.
class Win32SerialDevice : public SerialDevice {
  public:
    static constexpr DWORD kWriteWaitMs = 10000;
    static constexpr DWORD kReadWaitMs = 2000;

    explicit Win32SerialDevice(Clock& clock);
    ~Win32SerialDevice() override;

    bool Open(int portNumber, int baudRate, int dataBits, int stopBits) override;
    void Close() override;
    uint32_t Write(const uint8_t* data, uint32_t length, Purge purge) override;
    uint32_t BytesAvailable() override;
    uint32_t Read(uint8_t* buffer, uint32_t maxLength) override;

  private:
    bool Configure(int portNumber, int baudRate, int dataBits, int stopBits);
    void ReleaseHandles();
    // Waits for a pending transfer; on time-out cancels it and waits until the driver lets go of
    // the caller's buffer. Returns the count transferred.
    uint32_t FinishPending(OVERLAPPED& overlapped, DWORD waitMs);

    Clock& clock_;
    HANDLE handle_ = nullptr;
    OVERLAPPED readOverlapped_{};
    OVERLAPPED writeOverlapped_{};
};

class Win32SerialDeviceFactory : public SerialDeviceFactory {
  public:
    explicit Win32SerialDeviceFactory(Clock& clock) : clock_(clock) {}
    std::unique_ptr<SerialDevice> Create() override;

  private:
    Clock& clock_;
};

}  // namespace varnholt
