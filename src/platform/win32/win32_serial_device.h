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
    // The communication event for a received character; where the driver cannot give it (Wine
    // on a pty aborts the wait), a poll of the queue count every millisecond from then on.
    bool WaitForInput(Clock& clock, uint32_t timeoutMs) override;

  private:
    enum class EventWait { Arrived, TimedOut, Unavailable };
    EventWait WaitForReceiveEvent(Clock& clock, uint32_t timeoutMs);
    bool PollForInput(Clock& clock, uint32_t timeoutMs);
    bool Configure(int portNumber, int baudRate, int dataBits, int stopBits);
    void ReleaseHandles();
    // Waits for a pending transfer; on time-out cancels it and waits until the driver lets go of
    // the caller's buffer. Returns the count transferred.
    uint32_t FinishPending(OVERLAPPED& overlapped, DWORD waitMs);

    Clock& clock_;
    HANDLE handle_ = nullptr;
    OVERLAPPED readOverlapped_{};
    OVERLAPPED writeOverlapped_{};
    OVERLAPPED eventOverlapped_{};
    bool receiveEventArmed_ = false;
    bool receiveEventFailed_ = false;
    bool fineTimer_ = false;  // timeBeginPeriod(1) taken for the fallback poll
};

class Win32SerialDeviceFactory : public SerialDeviceFactory {
  public:
    explicit Win32SerialDeviceFactory(Clock& clock) : clock_(clock) {}
    std::unique_ptr<SerialDevice> Create() override;

  private:
    Clock& clock_;
};

}  // namespace varnholt
