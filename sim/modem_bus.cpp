/*
 * Puts simulated modems behind one set of numbered COM ports and mirrors those ports in the
 * registry. Nearly every operation takes the bus lock and then calls RefreshLocked, which moves
 * the time on, lets each modem carry out what is due and republishes the registry entries if ports
 * changed. Only after that does it look up a port, so callers see the state as of now. A PortRef
 * carries the port's epoch, and LivePortLocked turns away references that have outlived their
 * port. Methods ending in Locked expect the caller to hold the mutex, which is not recursive.
 */
#include "sim/modem_bus.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace varnholt::sim {

namespace {

// As Windows names a composite device's interfaces: its parent's prefix, which stays with the
// modem's place on the bus across restarts and changes with the socket, and the interface number.
std::string InstanceId(size_t modem, uint32_t socket, PortRole role) {
    const int interface = role == PortRole::Diag ? 1 : 2;
    char text[96];
    // For modem 0 in socket 0 the DIAG port's name ends in MI_01\6&1D2A0000&0&0001; a re-plug into
    // socket 1 changes the single &0& to &1&.
    std::snprintf(text, sizeof text, "USB\\VID_05C6&PID_9000&MI_%02d\\6&1D2A%04zX&%X&%04d",
                  interface, modem, static_cast<unsigned>(socket), interface);
    return text;
}

}  // namespace

// Taking the current tick as the starting point makes the bus's own time begin at 0, whatever the
// clock shows.
ModemBus::ModemBus(Clock& clock, MemoryRegistry& registry)
    : clock_(clock), registry_(registry), lastTick_(clock.TickCount()) {}

// The refresh comes first so that the new modem is built with the current time rather than that of
// the last operation.
ModemBus::Modem ModemBus::AddModem(ModemConfig config) {
    std::lock_guard lock(mutex_);
    RefreshLocked();
    // Keeps the allocator above both configured numbers and never lowers it: with ports 5 and 6
    // the next number handed out is 7. The allocator takes no lock itself, so it must run inside a
    // call made under the bus lock.
    nextFreePort_ = std::max({nextFreePort_, config.diagPort + 1, config.atPort + 1});
    auto allocate = [this] { return nextFreePort_++; };
    modems_.push_back(std::make_unique<SimulatedModem>(std::move(config), allocate, now_));
    PublishLocked();
    return Modem(*this, modems_.size() - 1);
}

// The index stays valid for the life of the bus, because modems are only ever appended.
ModemReport ModemBus::Modem::Report() const {
    std::lock_guard lock(bus_->mutex_);
    bus_->RefreshLocked();
    return bus_->modems_[index_]->Report();
}

void ModemBus::Modem::AddFault(const Fault& fault) {
    std::lock_guard lock(bus_->mutex_);
    bus_->modems_[index_]->AddFault(fault);
}

void ModemBus::RefreshLocked() {
    const uint32_t tick = clock_.TickCount();
    // Unsigned 32-bit subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x00000010
    // it gives 32. This holds while successive refreshes are less than 2^32 ms apart.
    now_ += static_cast<uint32_t>(tick - lastTick_);
    lastTick_ = tick;
    for (auto& modem : modems_) {
        modem->Advance(now_);
    }
    PublishLocked();
}

// Both service names of a modem are listed even while its ports are gone, so the list can hold
// duplicates when modems share a driver. Ports are listed only while present.
std::vector<RegistryEntry> ModemBus::ComputeValuesLocked() const {
    std::vector<std::string> services;
    std::vector<std::pair<uint64_t, DriverPort>> ports;
    for (size_t i = 0; i < modems_.size(); ++i) {
        auto& modem = *modems_[i];
        services.push_back(modem.Config().diagService);
        services.push_back(modem.Config().atService);
        for (PortRole role : {PortRole::Diag, PortRole::At}) {
            const ModemPort& port = modem.Port(role);
            if (port.present) {
                const std::string& service =
                    role == PortRole::Diag ? modem.Config().diagService : modem.Config().atService;
                ports.push_back(
                    {port.arrival, {service, InstanceId(i, modem.Socket(), role), port.number}});
            }
        }
    }
    // Ports are listed in order of arrival. The stable sort keeps ports that arrived together in
    // modem order, DIAG before AT.
    std::stable_sort(ports.begin(), ports.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<DriverPort> ordered;
    for (auto& [arrival, port] : ports) {
        ordered.push_back(std::move(port));
    }
    return DriverRegistryEntries(services, ordered);
}

// Every appearance and disappearance of a port raises its epoch, so the sum tells whether the
// entries need computing again; the bus looks at it on every operation of the host.
uint64_t ModemBus::PortEpochsLocked() const {
    // Starting from the number of modems makes the sum change when a modem is added, even if its
    // ports' epochs are still zero.
    uint64_t sum = modems_.size();
    for (const auto& modem : modems_) {
        sum += modem->Port(PortRole::Diag).epoch + modem->Port(PortRole::At).epoch;
    }
    return sum;
}

void ModemBus::PublishLocked() {
    const uint64_t epochs = PortEpochsLocked();
    // publishedEpochs_ is empty before the first call, so the first comparison fails even for a
    // bus without modems, whose sum is 0.
    if (publishedEpochs_ == epochs) {
        return;
    }
    publishedEpochs_ = epochs;
    auto values = ComputeValuesLocked();
    // A changed sum need not mean changed entries; when they are equal the registry is left
    // untouched.
    if (values == published_) {
        return;
    }
    // Several values share a key, so the set reduces them to one removal each. Removing whole keys
    // before writing keeps values of vanished ports from lingering.
    std::set<std::string> oldKeys;
    for (const RegistryEntry& value : published_) {
        oldKeys.insert(value.key);
    }
    for (const std::string& key : oldKeys) {
        registry_.RemoveKey(key);
    }
    for (const RegistryEntry& value : values) {
        if (auto* number = std::get_if<uint32_t>(&value.value)) {
            registry_.SetDword(value.key, value.name, *number);
        } else {
            registry_.SetString(value.key, value.name, std::get<std::string>(value.value));
        }
    }
    // Moved only now, because the loop above still reads the values; published_ then names the
    // keys to remove next time.
    published_ = std::move(values);
}

// The epoch comparison catches a port that went and came back: a reference taken at epoch 3 stays
// dead when the port is present again at epoch 5. The reference's modem index must be valid.
ModemPort* ModemBus::LivePortLocked(const PortRef& ref) {
    ModemPort& port = modems_[ref.modem]->Port(ref.role);
    return port.present && port.epoch == ref.epoch ? &port : nullptr;
}

std::optional<ModemBus::PortRef> ModemBus::Open(int number) {
    std::lock_guard lock(mutex_);
    RefreshLocked();
    for (size_t i = 0; i < modems_.size(); ++i) {
        for (PortRole role : {PortRole::Diag, PortRole::At}) {
            ModemPort& port = modems_[i]->Port(role);
            if (port.present && port.number == number) {
                if (port.opened) {
                    return std::nullopt;
                }
                port.opened = true;
                return PortRef{i, role, port.epoch};
            }
        }
    }
    return std::nullopt;
}

// A stale reference does nothing here, so a late close cannot release a port that has since come
// back and been opened by someone else.
void ModemBus::Close(const PortRef& ref) {
    std::lock_guard lock(mutex_);
    RefreshLocked();
    if (ModemPort* port = LivePortLocked(ref)) {
        port->opened = false;
    }
}

uint32_t ModemBus::Write(const PortRef& ref, std::span<const uint8_t> bytes, bool purgeInput) {
    std::lock_guard lock(mutex_);
    RefreshLocked();
    ModemPort* port = LivePortLocked(ref);
    if (!port) {
        return 0;
    }
    // Purging before the modem sees the new bytes keeps the replies to them. Doing both under one
    // lock leaves no gap for another caller.
    if (purgeInput) {
        port->DiscardArrived(now_);
    }
    modems_[ref.modem]->Receive(ref.role, bytes, now_);
    // The bytes may have made a port come or go, as AT+KDIAG=0 does, so the registry is brought up
    // to date before returning.
    PublishLocked();
    return static_cast<uint32_t>(bytes.size());
}

uint32_t ModemBus::Available(const PortRef& ref) {
    std::lock_guard lock(mutex_);
    RefreshLocked();
    ModemPort* port = LivePortLocked(ref);
    return port ? port->Available(now_) : 0;
}

uint32_t ModemBus::Read(const PortRef& ref, uint8_t* buffer, uint32_t maxLength) {
    std::lock_guard lock(mutex_);
    RefreshLocked();
    ModemPort* port = LivePortLocked(ref);
    return port ? port->Take(now_, buffer, maxLength) : 0;
}

std::optional<uint64_t> ModemBus::TimeUntilInput(const PortRef& ref) {
    std::lock_guard lock(mutex_);
    RefreshLocked();
    ModemPort* port = LivePortLocked(ref);
    std::optional<uint64_t> arrival = port ? port->NextArrival() : std::nullopt;
    if (!arrival) {
        return std::nullopt;
    }
    // An arrival already past counts as 0; the unsigned subtraction would otherwise wrap to a huge
    // wait.
    return *arrival > now_ ? *arrival - now_ : 0;
}

std::vector<ModemBus::PresentPort> ModemBus::PresentPorts() {
    std::lock_guard lock(mutex_);
    RefreshLocked();
    std::vector<PresentPort> present;
    for (size_t i = 0; i < modems_.size(); ++i) {
        for (PortRole role : {PortRole::Diag, PortRole::At}) {
            const ModemPort& port = modems_[i]->Port(role);
            if (port.present) {
                present.push_back({port.number, {i, role, port.epoch}});
            }
        }
    }
    return present;
}

uint64_t ModemBus::PortGeneration() {
    std::lock_guard lock(mutex_);
    RefreshLocked();
    // The refresh above has published at least once, so the optional holds a value here.
    return *publishedEpochs_;
}

std::optional<uint64_t> ModemBus::TimeToNextEvent() {
    std::lock_guard lock(mutex_);
    RefreshLocked();
    std::optional<uint64_t> next;
    for (const auto& modem : modems_) {
        // Keeps the earliest event of all modems. NextEvent reports times after now_, which the
        // subtraction below relies on.
        if (auto at = modem->NextEvent(now_); at && (!next || *at < *next)) {
            next = at;
        }
    }
    if (!next) {
        return std::nullopt;
    }
    return *next - now_;
}

std::vector<RegistryEntry> ModemBus::RegistryEntries() {
    std::lock_guard lock(mutex_);
    RefreshLocked();
    return published_;
}

// The lock is held across the refresh and the read, so the value fits the ports present at that
// moment.
std::optional<uint32_t> ModemBus::View::ReadDword(const std::string& key, const std::string& name) {
    std::lock_guard lock(bus_.mutex_);
    bus_.RefreshLocked();
    return bus_.registry_.ReadDword(key, name);
}

std::optional<std::string> ModemBus::View::ReadString(const std::string& key,
                                                      const std::string& name) {
    std::lock_guard lock(bus_.mutex_);
    bus_.RefreshLocked();
    return bus_.registry_.ReadString(key, name);
}

}  // namespace varnholt::sim
