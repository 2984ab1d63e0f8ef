/*
 * Decides once, in the constructor, between simulated modems and the system's own; later calls
 * follow whether bus_ was filled. When simulating, a bus on an in-memory registry gets one modem
 * per line, with a serial factory over it. Otherwise the registry and devices come from the system
 * and Start begins port publishing.
 */
#include "frontend/modem_source.h"

#include "sim/modem_verdict.h"
#include "sim/port_plan.h"

namespace varnholt {

ModemSource::ModemSource(Clock& clock, SystemPlatform& system, const ProgramOptions& options)
    : clock_(clock), system_(system) {
    if (!options.simulate) {
        return;
    }
    bus_.emplace(clock, simulatedRegistry_);
    sim::ModemConfig first;
    // Against the generated set itself: a fault of the extraction must not pass.
    first.imageResources = &generatedImageSet_;
    first.renumberOnRestart = true;
    first.startIn = options.startIn;
    const sim::PortPlan plan{first.diagPort, first.atPort, options.lines};
    for (int modem = 0; modem < options.lines; ++modem) {
        modems_.push_back(bus_->AddModem(plan.Modem(first, modem)));
    }
    simulatedPorts_.emplace(*bus_);
}

bool ModemSource::Start(const std::string& replugDeviceText, PortPublishing::Notice notice,
                        std::string& reason) {
    // With a bus there are no ports to publish: the call succeeds without looking at the replug
    // text.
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
    if (modems_.size() == 1) {
        return sim::DescribeVerdict(modems_[0].Report());
    }
    std::string verdicts;
    for (size_t modem = 0; modem < modems_.size(); ++modem) {
        // Numbered from 1 for the reader: index 0 prints as "modem 1:". With no simulated modems
        // the loop is skipped and the text stays empty.
        verdicts += "modem " + std::to_string(modem + 1) + ":" +
                    sim::DescribeVerdict(modems_[modem].Report());
    }
    return verdicts;
}

}  // namespace varnholt
