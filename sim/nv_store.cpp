/*
 * Holds the simulated modem's NV items with their access rules and fills a new store with factory
 * contents. DefaultNvStore gives the listed items made-up data first, then sets the ESN and IMEI
 * items to the caller's values. Read and Write answer with status codes.
 */
#include "sim/nv_store.h"

#include <set>

#include "sim/nv_item_list.h"

namespace varnholt::sim {

namespace {

constexpr uint16_t kEsnItem = 0;
constexpr uint16_t kImeiItem = 550;
const std::set<uint16_t> kInactiveItems = {453, 1161, 1323, 3675, 4994};
const std::set<uint16_t> kReadOnlyItems = {0, 141, 148};

// A short calibration-like table per item: a run of pseudo-random bytes, zeros behind it.
NvBytes CalibrationBytes(uint16_t item) {
    NvBytes data{};
    uint32_t state = 0x9E3779B9u ^ (uint32_t{item} * 2654435761u);
    // Between 4 and 123 bytes, fixed by the item number: item 550 gets 4 + 70 = 74. The same item
    // always gets the same data, so duplicates in the factory list do no harm.
    const size_t used = 4 + (item * 37u) % 120;
    for (size_t i = 0; i < used; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        data[i] = static_cast<uint8_t>(state >> 24);
    }
    return data;
}

}  // namespace

NvReadResult NvStore::Read(uint16_t item) const {
    auto it = items_.find(item);
    if (it == items_.end() || it->second.access == NvItem::Access::Inactive) {
        return {kNvNotActive, {}};
    }
    return {kNvDone, it->second.data};
}

uint16_t NvStore::Write(uint16_t item, const NvBytes& data) {
    // Creates the entry if the item is not held yet. Writing to an inactive item makes it active.
    auto& entry = items_[item];
    if (entry.access == NvItem::Access::ReadOnly) {
        return kNvReadOnly;
    }
    entry = NvItem{data, NvItem::Access::Active};
    return kNvDone;
}

NvBytes EncodeImei(const std::string& digits) {
    NvBytes data{};
    data[0] = 8;
    // The first digit shares its byte with the type nibble; later digits go low nibble first.
    data[1] = static_cast<uint8_t>(0x0A | (digits.empty() ? 0 : (digits[0] - '0') << 4));
    for (size_t i = 1; i < digits.size() && i < 15; ++i) {
        // Digits pair up from byte 2 on: "123" gives 0x1A, then 0x32. The fifteenth digit lands in
        // the high nibble of byte 8, and further digits are ignored.
        const size_t byte = 1 + (i + 1) / 2;
        const uint8_t digit = static_cast<uint8_t>(digits[i] - '0');
        data[byte] |= (i % 2 == 1) ? digit : static_cast<uint8_t>(digit << 4);
    }
    return data;
}

NvStore DefaultNvStore(const std::string& imei, uint32_t esn) {
    NvStore store;
    for (uint16_t item : FactoryNvItems()) {
        NvItem value{CalibrationBytes(item), NvItem::Access::Active};
        if (kInactiveItems.contains(item)) {
            value.access = NvItem::Access::Inactive;
        } else if (kReadOnlyItems.contains(item)) {
            value.access = NvItem::Access::ReadOnly;
        }
        store.Set(item, value);
    }
    // Little-endian, as the modem keeps it; the item stays read-only.
    NvBytes esnBytes{};
    for (size_t i = 0; i < 4; ++i) {
        esnBytes[i] = static_cast<uint8_t>(esn >> (8 * i));
    }
    // Both items are set after the loop, so that made-up data from the list does not replace them.
    store.Set(kEsnItem, NvItem{esnBytes, NvItem::Access::ReadOnly});
    store.Set(kImeiItem, NvItem{EncodeImei(imei), NvItem::Access::Active});
    return store;
}

}  // namespace varnholt::sim
