#include "sim/in_process_serial.h"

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

  private:
    ModemBus& bus_;
    std::optional<ModemBus::PortRef> port_;
};

}  // namespace

std::unique_ptr<SerialDevice> InProcessSerialFactory::Create() {
    return std::make_unique<InProcessSerialDevice>(bus_);
}

}  // namespace varnholt::sim
