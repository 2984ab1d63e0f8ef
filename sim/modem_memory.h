#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sim/firmware_identity.h"
#include "sim/image_set_files.h"
#include "sim/nv_store.h"
#include "sim/written_ranges.h"

namespace varnholt::sim {

// An image the flash programmer has opened and not closed yet: its blocks are in the flash as
// they arrive.
struct OpenImage {
    uint8_t type = 0;
    std::vector<uint8_t> header;
    std::vector<uint8_t> data;
    WrittenRanges written;

    bool operator==(const OpenImage&) const = default;
};

// What a modem keeps without power: its identity, flash, NV items and settings. Everything else
// (the mode it runs in, the boot loader's RAM, the flash programmer's session) is gone after a
// power cut.
struct ModemMemory {
    uint32_t esn = 0;
    std::string imei;
    FirmwareIdentity firmware;
    // The items as the modem was made, which the report compares the current ones with.
    NvStore nvBefore;
    NvStore nv;
    uint8_t downMode = 0;
    uint8_t autorun = 1;
    int kdiagMode = 6;
    uint32_t restarts = 0;
    // A partition table or an image was written and not every image closed since: the flash
    // holds no bootable firmware, so the boot loader stays in download mode at power-on.
    bool flashUnfinished = false;
    // The image types closed since the last partition table.
    std::set<uint8_t> closedSinceTable;
    std::map<std::string, FlashedImage> flashed;  // by image set file name
    std::map<std::string, std::vector<uint8_t>> flashedBytes;
    std::optional<OpenImage> open;
    // Counts the images recorded in `flashed`, so that a copy of the flash is compared with the
    // modem's only after one changed.
    uint64_t flashRecords = 0;
};

// Handed the modem's memory after each change, to keep it somewhere that outlives the process.
using MemoryKeeper = std::function<void(const ModemMemory&)>;

}  // namespace varnholt::sim
