#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/embedded_resource_source.h"
#include "platform/memory_registry.h"
#include "platform/port_publishing.h"
#include "platform/system_platform.h"
#include "sim/in_process_serial.h"
#include "sim/modem_bus.h"

namespace varnholt {

// The modem that either face of the program upgrades: the system's, whose ports are published
// where no driver does it, or a simulated one inside the process.
class ModemSource {
  public:
    ModemSource(Clock& clock, SystemPlatform& system, bool simulate);

    // Starts following the real modem's ports; false with the reason when a setting is wrong.
    bool Start(const std::string& replugDeviceText, PortPublishing::Notice notice,
               std::string& reason);

    Registry& TheRegistry();
    SerialDeviceFactory& Devices();
    // The simulated modem's verdict on what was flashed and restored; empty for a real modem.
    std::string Verdict();

  private:
    Clock& clock_;
    SystemPlatform& system_;
    EmbeddedResourceSource generatedImageSet_;
    MemoryRegistry simulatedRegistry_;
    std::optional<sim::ModemBus> bus_;
    std::optional<sim::InProcessSerialFactory> simulatedPorts_;
    std::optional<sim::ModemBus::Modem> modem_;
    std::unique_ptr<PortPublishing> publishing_;
};

}  // namespace varnholt
