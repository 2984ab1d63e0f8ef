/*
 * Puts the serial device interface over the modem bus, so that host code talks to a simulated
 * modem without an operating system port. Open takes a port reference from the bus, the other
 * calls work through it, and a device without one reads and writes nothing.
 */
#include "sim/in_process_serial.h"

#include <algorithm>
#include <optional>

namespace varnholt::sim {

namespace {

class InProcessSerialDevice : public SerialDevice {
  public:
    explicit InProcessSerialDevice(ModemBus& bus) : bus_(bus) {}
    ~InProcessSerialDevice() override {
        if (port_) {
            bus_.Close(*port_);
        }
    }

    bool Open(int portNumber, int, int, int) override {
        port_ = bus_.Open(portNumber);
        return port_.has_value();
    }
    void Close() override {
        if (port_) {
            bus_.Close(*port_);
            // Keeps the destructor from closing the port a second time.
            port_.reset();
        }
    }
    uint32_t Write(const uint8_t* data, uint32_t length, Purge purge) override {
        return port_ ? bus_.Write(*port_, {data, length}, purge == Purge::InputAndOutput) : 0;
    }
    uint32_t BytesAvailable() override { return port_ ? bus_.Available(*port_) : 0; }
    uint32_t Read(uint8_t* buffer, uint32_t maxLength) override {
        return port_ ? bus_.Read(*port_, buffer, maxLength) : 0;
    }
    // Sleeps to the next reply's arrival: the bus knows it, so no polling is needed.
    bool WaitForInput(Clock& clock, uint32_t timeoutMs) override {
        const std::optional<uint64_t> until = port_ ? bus_.TimeUntilInput(*port_) : std::nullopt;
        if (until && *until == 0) {
            return true;
        }
        // The smaller time is taken in 64 bits, before narrowing: input due in 300 ms with a
        // timeout of 100 sleeps 100, and no known input sleeps the full timeout.
        clock.Sleep(
            static_cast<uint32_t>(until ? std::min<uint64_t>(*until, timeoutMs) : timeoutMs));
        return BytesAvailable() > 0;
    }

  private:
    ModemBus& bus_;
    std::optional<ModemBus::PortRef> port_;
};

}  // namespace

std::unique_ptr<SerialDevice> InProcessSerialFactory::Create() {
    return std::make_unique<InProcessSerialDevice>(bus_);
}

}  // namespace varnholt::sim
