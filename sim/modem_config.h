#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/resource_source.h"
#include "sim/fault.h"
#include "sim/modem_memory.h"
#include "sim/nv_store.h"

namespace varnholt::sim {

// Where a modem starts: running its firmware, or stuck as an upgrade cut off half-way leaves it,
// in the boot loader's download mode or in the flash programmer.
enum class StartIn { Firmware, Download, Programmer };

// Where a modem with this memory comes up at power-on.
inline StartIn PowerOnMode(const ModemMemory& memory) {
    return memory.flashUnfinished ? StartIn::Download : StartIn::Firmware;
}

// Everything that makes one simulated modem what it is. The defaults are a healthy modem with
// factory firmware, its ports COM5 (DIAG) and COM6 (AT).
struct ModemConfig {
    // The image set that flashed images are compared against; empty for none.
    std::filesystem::path imageSet{};
    // Instead of a folder: the image set as the program carries it, compared against the
    // generated files themselves rather than what the tool extracted from them.
    ResourceSource* imageResources = nullptr;

    uint32_t esn = 0x80A1B2C3;
    std::string imei = "356938035643809";
    std::string factoryVersion = "BD_NORDVIKDASTELV1.0.0B06";
    std::string factoryBuildId = "M6246B-NORDVIK-1.0.0B06";

    StartIn startIn = StartIn::Firmware;
    int diagPort = 5;
    int atPort = 6;
    // After a restart the ports come back under new numbers, never used before on this bus.
    bool renumberOnRestart = false;
    std::string diagService = "qcusbser6k";
    std::string atService = "qcusbmdm6k";

    std::string serviceCode = "000000";
    // NV writes are refused (0x42) until the right service code was sent.
    bool nvWriteNeedsServiceCode = false;
    // Readiness polls (4B 04 0E 00) answered "not ready" before the first "ready".
    uint32_t readyAfterPolls = 2;
    bool echo = true;
    // The DIAG port comes up speaking AT after every start, until "AT$QCDMG" switches it to DIAG.
    bool diagPortStartsInAt = false;
    int kdiagMode = 6;

    uint32_t replyLatencyMs = 2;
    uint32_t restartMs = 8000;          // gone after a reset, until the ports come back
    uint32_t downloaderStartMs = 2000;  // after 0x3A, until the boot loader answers
    uint32_t programmerStartMs = 500;   // after go, until the flash programmer answers

    // Nothing: the default population with the IMEI above.
    std::optional<NvStore> nv{};
    std::vector<Fault> faults{};

    // What the modem kept from before a power cut; nothing for a factory-fresh modem, which the
    // values above make.
    std::optional<ModemMemory> memory{};
    // Given the memory after every change; none for a modem that lives only as long as its
    // process.
    MemoryKeeper keepMemory{};
};

}  // namespace varnholt::sim
