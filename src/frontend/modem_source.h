#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontend/program_options.h"
#include "platform/embedded_resource_source.h"
#include "platform/memory_registry.h"
#include "platform/port_publishing.h"
#include "platform/system_platform.h"
#include "sim/in_process_serial.h"
#include "sim/modem_bus.h"

namespace varnholt {

// The modems that either face of the program upgrades: the system's, whose ports are published
// where no driver does it, or simulated ones inside the process, one per line.
class ModemSource {
  public:
    ModemSource(Clock& clock, SystemPlatform& system, const ProgramOptions& options);

    // Starts following the real modem's ports; false with the reason when a setting is wrong.
    bool Start(const std::string& replugDeviceText, PortPublishing::Notice notice,
               std::string& reason);

    Registry& TheRegistry();
    SerialDeviceFactory& Devices();
    // The simulated modems' verdicts on what was flashed and restored, one line each (after
    // "modem N:" when there are several); empty for a real modem.
    std::string Verdict();

  private:
    Clock& clock_;
    SystemPlatform& system_;
    EmbeddedResourceSource generatedImageSet_;
    MemoryRegistry simulatedRegistry_;
    std::optional<sim::ModemBus> bus_;
    std::optional<sim::InProcessSerialFactory> simulatedPorts_;
    std::vector<sim::ModemBus::Modem> modems_;
    std::unique_ptr<PortPublishing> publishing_;
};

}  // namespace varnholt
