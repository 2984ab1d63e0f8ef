#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/memory_registry.h"
#include "platform/registry.h"
#include "sim/driver_registry.h"
#include "sim/modem.h"

namespace varnholt::sim {

// The simulated USB bus: the modems plugged in, their COM ports by number (the port namespace)
// and the drivers' registry entries, which it keeps in a MemoryRegistry as the ports come and go.
// Time comes from the clock; whatever is due (a restart ending, a reply arriving) is carried out
// when anyone looks, so no thread of its own is needed. Thread-safe: one lock for the whole bus.
class ModemBus {
  public:
    struct PortRef {
        size_t modem;
        PortRole role;
        uint64_t epoch;
    };
    struct PresentPort {
        int number;
        PortRef ref;
    };

    // A plugged-in modem, for tests and the program to configure and inspect it.
    class Modem {
      public:
        ModemReport Report() const;
        void AddFault(const Fault& fault);

      private:
        friend class ModemBus;
        Modem(ModemBus& bus, size_t index) : bus_(&bus), index_(index) {}
        ModemBus* bus_;
        size_t index_;
    };

    ModemBus(Clock& clock, MemoryRegistry& registry);

    Modem AddModem(ModemConfig config);
    // The registry as the tool should read it: brought up to date before every read.
    Registry& RegistryView() { return view_; }

    // The port namespace. Open fails for a number no present port has and for a port that is
    // already open (COM ports are not shared). Operations on a port that vanished since it was
    // opened fail: writes return 0, reads and counts 0.
    std::optional<PortRef> Open(int number);
    void Close(const PortRef& ref);
    uint32_t Write(const PortRef& ref, std::span<const uint8_t> bytes, bool purgeInput);
    uint32_t Available(const PortRef& ref);
    uint32_t Read(const PortRef& ref, uint8_t* buffer, uint32_t maxLength);
    // Milliseconds until input is there (0: now); nothing while no reply is on its way.
    std::optional<uint64_t> TimeUntilInput(const PortRef& ref);

    // For transports that mirror the bus elsewhere (the pty program).
    std::vector<PresentPort> PresentPorts();
    std::vector<RegistryEntry> RegistryEntries();
    // Changes whenever a port comes or goes, and with it the drivers' registry entries.
    uint64_t PortGeneration();
    // Milliseconds until something happens that no host asked for just then: a reply arriving, a
    // modem going away or coming back. Nothing when no such event is pending.
    std::optional<uint64_t> TimeToNextEvent();

  private:
    class View : public Registry {
      public:
        explicit View(ModemBus& bus) : bus_(bus) {}
        std::optional<uint32_t> ReadDword(const std::string& key, const std::string& name) override;
        std::optional<std::string> ReadString(const std::string& key,
                                              const std::string& name) override;

      private:
        ModemBus& bus_;
    };

    void RefreshLocked();
    void PublishLocked();
    uint64_t PortEpochsLocked() const;
    std::vector<RegistryEntry> ComputeValuesLocked() const;
    // The port a reference names, when it is still the same port.
    ModemPort* LivePortLocked(const PortRef& ref);

    mutable std::mutex mutex_;
    Clock& clock_;
    MemoryRegistry& registry_;
    View view_{*this};
    uint32_t lastTick_;
    uint64_t now_ = 0;
    int nextFreePort_ = 1;
    std::vector<std::unique_ptr<SimulatedModem>> modems_;
    std::vector<RegistryEntry> published_;
    // The port epochs the registry entries were last computed for.
    std::optional<uint64_t> publishedEpochs_;
};

}  // namespace varnholt::sim
