#include "platform/win32/win32_serial_device.h"

#include <algorithm>
#include <cstdio>

namespace varnholt {
namespace {

constexpr DWORD kQueueSize = 4096;
constexpr DWORD kEventMask = EV_CTS | EV_DSR | EV_RLSD | EV_BREAK;  // 0x78
constexpr DWORD kPurgeAll = PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR;
constexpr DWORD kPurgeOutput = PURGE_TXABORT | PURGE_TXCLEAR;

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
    std::snprintf(name, sizeof name, "\\\\.\\COM%d", portNumber);
    const HANDLE handle = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    handle_ = handle;
    readOverlapped_ = {};
    writeOverlapped_ = {};
    readOverlapped_.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    writeOverlapped_.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (readOverlapped_.hEvent == nullptr || writeOverlapped_.hEvent == nullptr ||
        !Configure(portNumber, baudRate, dataBits, stopBits)) {
        ReleaseHandles();
        return false;
    }
    PurgeComm(handle_, kPurgeAll);
    return true;
}

bool Win32SerialDevice::Configure(int portNumber, int baudRate, int dataBits, int stopBits) {
    char mode[64];
    std::snprintf(mode, sizeof mode, "COM%d: %d, n, %d, %d", portNumber, baudRate, dataBits,
                  stopBits);
    DCB control{};
    control.DCBlength = sizeof control;
    COMMTIMEOUTS timeouts{};
    // Reads return at once with what is queued; they wait only when nothing is.
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
    timeouts.ReadTotalTimeoutConstant = 30000;
    timeouts.WriteTotalTimeoutMultiplier = 1;
    timeouts.WriteTotalTimeoutConstant = 50;
    return GetCommState(handle_, &control) && BuildCommDCBA(mode, &control) &&
           SetCommState(handle_, &control) && SetupComm(handle_, kQueueSize, kQueueSize) &&
           SetCommMask(handle_, kEventMask) && SetCommTimeouts(handle_, &timeouts);
}

void Win32SerialDevice::Close() {
    PurgeComm(handle_, kPurgeAll);
    ReleaseHandles();
}

void Win32SerialDevice::ReleaseHandles() {
    CloseIfSet(readOverlapped_.hEvent);
    CloseIfSet(writeOverlapped_.hEvent);
    CloseIfSet(handle_);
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

std::unique_ptr<SerialDevice> Win32SerialDeviceFactory::Create() {
    return std::make_unique<Win32SerialDevice>(clock_);
}

}  // namespace varnholt
