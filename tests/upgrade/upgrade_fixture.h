#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "imageset/image_paths.h"
#include "link/service_code.h"
#include "platform/memory_registry.h"
#include "platform/virtual_clock.h"
#include "sim/in_process_serial.h"
#include "sim/modem_bus.h"
#include "support/recording_message_boxes.h"
#include "support/recording_reporter.h"
#include "support/small_image_set.h"
#include "support/temp_folder.h"
#include "worker/boot_programmer_load.h"
#include "worker/modem_control.h"
#include "worker/modem_ports.h"
#include "worker/workbench.h"

namespace varnholt {

// Serial devices of the bus that count how often each COM number was opened.
class CountingSerialFactory : public SerialDeviceFactory {
  public:
    explicit CountingSerialFactory(SerialDeviceFactory& inner) : inner_(inner) {}

    std::unique_ptr<SerialDevice> Create() override {
        return std::make_unique<Device>(inner_.Create(), *this);
    }

    int Opens(int port) {
        std::lock_guard lock(mutex_);
        return opens_[port];
    }

  private:
    class Device : public SerialDevice {
      public:
        Device(std::unique_ptr<SerialDevice> inner, CountingSerialFactory& owner)
            : inner_(std::move(inner)), owner_(owner) {}
        bool Open(int port, int baud, int dataBits, int stopBits) override {
            {
                std::lock_guard lock(owner_.mutex_);
                ++owner_.opens_[port];
            }
            return inner_->Open(port, baud, dataBits, stopBits);
        }
        void Close() override { inner_->Close(); }
        uint32_t Write(const uint8_t* data, uint32_t length, Purge purge) override {
            return inner_->Write(data, length, purge);
        }
        uint32_t BytesAvailable() override { return inner_->BytesAvailable(); }
        uint32_t Read(uint8_t* buffer, uint32_t maxLength) override {
            return inner_->Read(buffer, maxLength);
        }
        bool WaitForInput(Clock& clock, uint32_t timeoutMs) override {
            return inner_->WaitForInput(clock, timeoutMs);
        }

      private:
        std::unique_ptr<SerialDevice> inner_;
        CountingSerialFactory& owner_;
    };

    SerialDeviceFactory& inner_;
    std::mutex mutex_;
    std::map<int, int> opens_;
};

// The bus's registry, which a test can make look empty, as when the modem's drivers vanish, or
// look like the entries of a real modem's drivers, without the simulated modem's own value.
class BlindableRegistry : public Registry {
  public:
    explicit BlindableRegistry(Registry& inner) : inner_(inner) {}
    void SetBlind(bool blind) { blind_ = blind; }
    void SetRealDrivers(bool real) { realDrivers_ = real; }

    std::optional<uint32_t> ReadDword(const std::string& key, const std::string& name) override {
        if (blind_ || (realDrivers_ && name == kSimulatedModemValue)) {
            return std::nullopt;
        }
        return inner_.ReadDword(key, name);
    }
    std::optional<std::string> ReadString(const std::string& key,
                                          const std::string& name) override {
        return blind_ ? std::nullopt : inner_.ReadString(key, name);
    }

  private:
    Registry& inner_;
    std::atomic<bool> blind_{false};
    std::atomic<bool> realDrivers_{false};
};

// Line 0 of a workbench in virtual time, its modem simulated on an in-process bus, its record
// pointing at a small image set in a temporary folder.
class UpgradeFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        images_ = temp_.Path() / "images";
        WriteSmallImageSet(images_);
        RecordImagePaths(Line().Record(), ImagesText());
        bench_.Attach(reporter_, boxes_);
        reporter_.AttachBench(bench_);
        // As the starter leaves it; clearing it is the stop request.
        Line().SetBusy(true);
    }

    // Plugs the modem in and lets the line find its ports.
    void PlugIn(sim::ModemConfig config = {}) {
        config.imageSet = images_;
        modem_.emplace(bus_.AddModem(std::move(config)));
        ASSERT_TRUE(FindModemPorts(Line()));
        ASSERT_TRUE(OpenDiagPort(Line(), Line().DiagPort()));
        ASSERT_TRUE(OpenAtPort(Line(), Line().DataPort()));
    }

    // Plugs the modem in and takes it as far as the image programming starts.
    void PlugInProgrammer(sim::ModemConfig config = {}) {
        PlugIn(std::move(config));
        ASSERT_TRUE(SwitchToDownloadMode(Line()));
        ASSERT_TRUE(LoadBootProgrammer(Line()));
        ASSERT_TRUE(StartBootProgrammer(Line()));
        ASSERT_TRUE(Line().Link().StreamSecurityMode());
    }

    LineContext& Line() { return bench_.Line(0); }
    sim::ModemBus::Modem& Modem() { return *modem_; }
    std::string ImagesText() const { return images_.string(); }

    // Replaces one image of the set by `size` bytes of a pattern.
    void WriteImage(const std::string& name, size_t size) {
        std::vector<uint8_t> bytes(size);
        for (size_t i = 0; i < size; ++i) {
            bytes[i] = static_cast<uint8_t>(i * 7 + 3);
        }
        std::ofstream file(images_ / name, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }

    std::vector<std::string> Logged() {
        std::vector<std::string> texts;
        for (const auto& call : reporter_.Calls("LogLine")) {
            texts.push_back(call.text);
        }
        return texts;
    }

    std::vector<int> Progress() {
        std::vector<int> values;
        for (const auto& call : reporter_.Calls("ShowProgress")) {
            values.push_back(call.value);
        }
        return values;
    }

    // How many requests of a kind the modem saw.
    size_t Seen(sim::RequestKind kind) {
        const auto counts = modem_->Report().requestCounts;
        const auto count = counts.find(kind);
        return count == counts.end() ? 0 : static_cast<size_t>(count->second);
    }

    // Virtual time spent by what the function does.
    template <typename F>
    uint64_t TimeOf(F&& function) {
        const uint64_t start = clock_.Now();
        function();
        return clock_.Now() - start;
    }

    // The tick counter wraps a minute into each test.
    static constexpr uint32_t kFirstTick = 0xFFFF'0000;
    // The time on the bus's own line, which counts from the tick at which the bus was made.
    uint64_t BusTime() { return static_cast<uint32_t>(clock_.TickCount() - kFirstTick); }

    VirtualClock clock_{kFirstTick};
    MemoryRegistry registry_;
    sim::ModemBus bus_{clock_, registry_};
    sim::InProcessSerialFactory busPorts_{bus_};
    CountingSerialFactory factory_{busPorts_};
    BlindableRegistry registryView_{bus_.RegistryView()};
    Workbench bench_{clock_, registryView_, factory_, ServiceCode{}};
    RecordingReporter reporter_;
    RecordingMessageBoxes boxes_;
    TempFolder temp_;
    std::filesystem::path images_;
    std::optional<sim::ModemBus::Modem> modem_;
};

}  // namespace varnholt
