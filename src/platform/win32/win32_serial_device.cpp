/*
 * Drives a COM port through overlapped calls: a transfer that Windows reports as pending is waited
 * for up to a limit, then cancelled. Reads, writes and line events each have their own OVERLAPPED
 * record and manual-reset event, made in Open and closed in ReleaseHandles. Waiting for input
 * prefers the driver's receive event; once that proves unavailable, the object stays with polling.
 * Waits for pending work park on the clock, so that virtual time can go on meanwhile.
 */
#include "platform/win32/win32_serial_device.h"

#include <mmsystem.h>

#include <algorithm>
#include <cstdio>

namespace varnholt {
namespace {

constexpr DWORD kQueueSize = 4096;
constexpr DWORD kEventMask = EV_CTS | EV_DSR | EV_RLSD | EV_BREAK;  // 0x78
// The abort flags end transfers in progress; the clear flags empty the driver's queues.
constexpr DWORD kPurgeAll = PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR;
constexpr DWORD kPurgeOutput = PURGE_TXABORT | PURGE_TXCLEAR;

// Resetting to null lets ReleaseHandles run after a partly failed Open, when some events were
// never made.
void CloseIfSet(HANDLE& handle) {
    if (handle != nullptr) {
        CloseHandle(handle);
        handle = nullptr;
    }
}

}  // namespace

Win32SerialDevice::Win32SerialDevice(Clock& clock) : clock_(clock) {}

Win32SerialDevice::~Win32SerialDevice() {
    if (handle_ != nullptr) {
        Close();
    }
}

bool Win32SerialDevice::Open(int portNumber, int baudRate, int dataBits, int stopBits) {
    char name[32];
    // The device prefix is needed for numbers above 9: port 10 becomes \\.\COM10.
    std::snprintf(name, sizeof name, "\\\\.\\COM%d", portNumber);
    // Share mode 0 makes the port exclusive: while it is open here, other opens of it fail.
    const HANDLE handle = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    // Stored only after the check, because a failed open gives INVALID_HANDLE_VALUE while the rest
    // of the class takes null to mean closed.
    handle_ = handle;
    readOverlapped_ = {};
    writeOverlapped_ = {};
    eventOverlapped_ = {};
    // Configure sets a mask without EV_RXCHAR, so each opening must arm the receive event anew.
    receiveEventArmed_ = false;
    readOverlapped_.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    writeOverlapped_.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    eventOverlapped_.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (readOverlapped_.hEvent == nullptr || writeOverlapped_.hEvent == nullptr ||
        eventOverlapped_.hEvent == nullptr ||
        !Configure(portNumber, baudRate, dataBits, stopBits)) {
        ReleaseHandles();
        return false;
    }
    PurgeComm(handle_, kPurgeAll);
    return true;
}

bool Win32SerialDevice::Configure(int portNumber, int baudRate, int dataBits, int stopBits) {
    char mode[64];
    // Port 3 at 115200 baud with 8 data bits and 1 stop bit gives "COM3: 115200, n, 8, 1"; parity
    // is fixed to none.
    std::snprintf(mode, sizeof mode, "COM%d: %d, n, %d, %d", portNumber, baudRate, dataBits,
                  stopBits);
    DCB control{};
    control.DCBlength = sizeof control;
    COMMTIMEOUTS timeouts{};
    // Reads return at once with what is queued; they wait only when nothing is.
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
    timeouts.ReadTotalTimeoutConstant = 30000;
    // A write may take 1 ms per byte plus 50 ms: 200 bytes get 250 ms.
    timeouts.WriteTotalTimeoutMultiplier = 1;
    timeouts.WriteTotalTimeoutConstant = 50;
    // The current state is read first because BuildCommDCBA changes only the fields that the mode
    // text covers. The first step to fail ends the chain, and Open then releases the handles.
    return GetCommState(handle_, &control) && BuildCommDCBA(mode, &control) &&
           SetCommState(handle_, &control) && SetupComm(handle_, kQueueSize, kQueueSize) &&
           SetCommMask(handle_, kEventMask) && SetCommTimeouts(handle_, &timeouts);
}

void Win32SerialDevice::Close() {
    // Aborts outstanding transfers before their events are closed.
    PurgeComm(handle_, kPurgeAll);
    ReleaseHandles();
}

void Win32SerialDevice::ReleaseHandles() {
    CloseIfSet(readOverlapped_.hEvent);
    CloseIfSet(writeOverlapped_.hEvent);
    CloseIfSet(eventOverlapped_.hEvent);
    CloseIfSet(handle_);
    // Each successful timeBeginPeriod needs one matching timeEndPeriod; the flag keeps them
    // paired.
    if (fineTimer_) {
        timeEndPeriod(1);
        fineTimer_ = false;
    }
}

uint32_t Win32SerialDevice::Write(const uint8_t* data, uint32_t length, Purge purge) {
    PurgeComm(handle_, purge == Purge::InputAndOutput ? kPurgeAll : kPurgeOutput);
    DWORD written = 0;
    if (WriteFile(handle_, data, length, &written, &writeOverlapped_)) {
        return written;
    }
    return GetLastError() == ERROR_IO_PENDING ? FinishPending(writeOverlapped_, kWriteWaitMs) : 0;
}

uint32_t Win32SerialDevice::BytesAvailable() {
    DWORD errors = 0;
    COMSTAT status{};
    // Besides filling in the queue count, this call clears a line error, which could otherwise
    // hold up further transfers.
    return ClearCommError(handle_, &errors, &status) ? status.cbInQue : 0;
}

uint32_t Win32SerialDevice::Read(uint8_t* buffer, uint32_t maxLength) {
    // Asking for no more than is queued keeps the read from waiting for bytes to arrive.
    const DWORD wanted = std::min(BytesAvailable(), maxLength);
    if (wanted == 0) {
        return 0;
    }
    DWORD count = 0;
    if (ReadFile(handle_, buffer, wanted, &count, &readOverlapped_)) {
        return count;
    }
    return GetLastError() == ERROR_IO_PENDING ? FinishPending(readOverlapped_, kReadWaitMs) : 0;
}

uint32_t Win32SerialDevice::FinishPending(OVERLAPPED& overlapped, DWORD waitMs) {
    DWORD count = 0;
    ParkedScope parked(clock_);
    if (WaitForSingleObject(overlapped.hEvent, waitMs) == WAIT_OBJECT_0) {
        return GetOverlappedResult(handle_, &overlapped, &count, FALSE) ? count : 0;
    }
    // The buffer belongs to the caller: the transfer must end before we return. A transfer that
    // completed meanwhile keeps its count, so no received byte is dropped.
    CancelIoEx(handle_, &overlapped);
    return GetOverlappedResult(handle_, &overlapped, &count, TRUE) ? count : 0;
}

bool Win32SerialDevice::WaitForInput(Clock& clock, uint32_t timeoutMs) {
    // The receive event reports new arrivals, so bytes already queued must be looked for first.
    if (BytesAvailable() > 0) {
        return true;
    }
    if (!receiveEventFailed_) {
        switch (WaitForReceiveEvent(clock, timeoutMs)) {
            case EventWait::Arrived:
                return true;
            case EventWait::TimedOut:
                return false;
            case EventWait::Unavailable:
                receiveEventFailed_ = true;
                break;
        }
    }
    return PollForInput(clock, timeoutMs);
}

Win32SerialDevice::EventWait Win32SerialDevice::WaitForReceiveEvent(Clock& clock,
                                                                    uint32_t timeoutMs) {
    // The design's mask stays until the first wait, so that design pacing never changes it.
    if (!receiveEventArmed_) {
        if (!SetCommMask(handle_, kEventMask | EV_RXCHAR)) {
            return EventWait::Unavailable;
        }
        receiveEventArmed_ = true;
    }
    const uint32_t start = clock.TickCount();
    for (;;) {
        const uint32_t elapsed = clock.TickCount() - start;
        if (elapsed >= timeoutMs) {
            return EventWait::TimedOut;
        }
        ResetEvent(eventOverlapped_.hEvent);
        DWORD events = 0;
        DWORD ignored = 0;
        if (!WaitCommEvent(handle_, &events, &eventOverlapped_)) {
            if (GetLastError() != ERROR_IO_PENDING) {
                return EventWait::Unavailable;
            }
            DWORD waited;
            {
                // The scope ends before the result is handled, so this thread counts as running
                // again by then.
                ParkedScope parked(clock);
                // Waits only for what is left: with a timeout of 100 and 40 elapsed, at most 60
                // ms. The check above keeps the difference above zero.
                waited = WaitForSingleObject(eventOverlapped_.hEvent, timeoutMs - elapsed);
            }
            if (waited != WAIT_OBJECT_0) {
                // The event record belongs to this object: the wait must end before the next.
                CancelIoEx(handle_, &eventOverlapped_);
                GetOverlappedResult(handle_, &eventOverlapped_, &ignored, TRUE);
                // Bytes may have come in while the wait was being cancelled, so the queue decides
                // and not the timeout.
                return BytesAvailable() > 0 ? EventWait::Arrived : EventWait::TimedOut;
            }
            if (!GetOverlappedResult(handle_, &eventOverlapped_, &ignored, FALSE)) {
                return EventWait::Unavailable;
            }
        }
        // The line-state events of the mask end the wait too: then wait again.
        if (BytesAvailable() > 0) {
            return EventWait::Arrived;
        }
    }
}

bool Win32SerialDevice::PollForInput(Clock& clock, uint32_t timeoutMs) {
    // Sleep(1) lasts up to a whole 15.6 ms timer tick unless the resolution is raised.
    if (!fineTimer_) {
        fineTimer_ = timeBeginPeriod(1) == TIMERR_NOERROR;
    }
    // The qualified name runs the base class's polling loop; a plain call would come back to this
    // class's override and recurse.
    return SerialDevice::WaitForInput(clock, timeoutMs);
}

std::unique_ptr<SerialDevice> Win32SerialDeviceFactory::Create() {
    return std::make_unique<Win32SerialDevice>(clock_);
}

}  // namespace varnholt
