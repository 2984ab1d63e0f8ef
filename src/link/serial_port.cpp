/*
 * Puts an open flag in front of the serial device. While the port is closed, transfers return 0
 * and never reach the device, so callers see a closed port as a failed send or as silence.
 */
#include "link/serial_port.h"

#include <utility>

namespace varnholt {

SerialPort::SerialPort(std::unique_ptr<SerialDevice> device) : device_(std::move(device)) {}

SerialPort::~SerialPort() {
    // Runs before device_ is destroyed, so an open device is closed first.
    Close();
}

bool SerialPort::Open(int portNumber, int baudRate, int dataBits, int stopBits) {
    if (open_) {
        // The arguments are ignored here; changing the port number or baud rate takes a Close
        // first.
        return true;
    }
    open_ = device_->Open(portNumber, baudRate, dataBits, stopBits);
    return open_;
}

bool SerialPort::Close() {
    if (open_) {
        device_->Close();
        open_ = false;
    }
    return true;
}

uint32_t SerialPort::Write(const uint8_t* data, uint32_t length) {
    return open_ ? device_->Write(data, length, SerialDevice::Purge::InputAndOutput) : 0;
}

uint32_t SerialPort::WriteKeepInput(const uint8_t* data, uint32_t length) {
    return open_ ? device_->Write(data, length, SerialDevice::Purge::OutputOnly) : 0;
}

uint32_t SerialPort::BytesAvailable() {
    return open_ ? device_->BytesAvailable() : 0;
}

uint32_t SerialPort::Read(uint8_t* buffer, uint32_t maxLength) {
    return open_ ? device_->Read(buffer, maxLength) : 0;
}

bool SerialPort::WaitForInput(Clock& clock, uint32_t timeoutMs) {
    if (open_) {
        return device_->WaitForInput(clock, timeoutMs);
    }
    // Sleeping the full time keeps a caller that polls in a loop from spinning on a closed port.
    clock.Sleep(timeoutMs);
    return false;
}

}  // namespace varnholt
