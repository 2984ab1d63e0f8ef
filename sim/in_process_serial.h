#pragma once

#include <memory>

#include "platform/serial_device.h"
#include "sim/modem_bus.h"

namespace varnholt::sim {

// Serial devices that open the simulated modems' COM ports on a bus, for tests and the demo.
class InProcessSerialFactory : public SerialDeviceFactory {
  public:
    explicit InProcessSerialFactory(ModemBus& bus) : bus_(bus) {}
    std::unique_ptr<SerialDevice> Create() override;

  private:
    ModemBus& bus_;
};

}  // namespace varnholt::sim
