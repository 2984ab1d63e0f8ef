#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/memory_registry.h"
#include "platform/virtual_clock.h"
#include "sim/in_process_serial.h"
#include "sim/modem_bus.h"

namespace varnholt::sim {

using Bytes = std::vector<uint8_t>;

// A bus in virtual time with raw access to its ports, for tests that speak bytes to the modem.
struct SimHarness {
    VirtualClock clock;
    MemoryRegistry registry;
    ModemBus bus{clock, registry};
    InProcessSerialFactory factory{bus};

    std::unique_ptr<SerialDevice> OpenPort(int number) {
        auto device = factory.Create();
        return device->Open(number, 115200, 8, 1) ? std::move(device) : nullptr;
    }

    // Writes the request (discarding unread input, as the tool's port does), waits and returns
    // what has arrived.
    Bytes Exchange(SerialDevice& port, const Bytes& request, uint32_t waitMs = 20) {
        port.Write(request.data(), static_cast<uint32_t>(request.size()),
                   SerialDevice::Purge::InputAndOutput);
        clock.Sleep(waitMs);
        return ReadAll(port);
    }

    static Bytes ReadAll(SerialDevice& port) {
        Bytes bytes(port.BytesAvailable());
        bytes.resize(port.Read(bytes.data(), static_cast<uint32_t>(bytes.size())));
        return bytes;
    }
};

}  // namespace varnholt::sim
