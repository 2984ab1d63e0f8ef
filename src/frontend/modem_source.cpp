#include "frontend/modem_source.h"

#include "sim/modem_verdict.h"

namespace varnholt {

ModemSource::ModemSource(Clock& clock, SystemPlatform& system, bool simulate)
    : clock_(clock), system_(system) {
    if (!simulate) {
        return;
    }
    bus_.emplace(clock, simulatedRegistry_);
    sim::ModemConfig config;
    // Against the generated set itself: a fault of the extraction must not pass.
    config.imageResources = &generatedImageSet_;
    config.renumberOnRestart = true;
    modem_ = bus_->AddModem(config);
    simulatedPorts_.emplace(*bus_);
}

bool ModemSource::Start(const std::string& replugDeviceText, PortPublishing::Notice notice,
                        std::string& reason) {
    return bus_ ||
           StartPortPublishing(clock_, replugDeviceText, std::move(notice), publishing_, reason);
}

Registry& ModemSource::TheRegistry() {
    return bus_ ? bus_->RegistryView() : *system_.registry;
}

SerialDeviceFactory& ModemSource::Devices() {
    return simulatedPorts_ ? static_cast<SerialDeviceFactory&>(*simulatedPorts_)
                           : *system_.serialDevices;
}

std::string ModemSource::Verdict() {
    return modem_ ? sim::DescribeVerdict(modem_->Report()) : std::string();
}

}  // namespace varnholt
