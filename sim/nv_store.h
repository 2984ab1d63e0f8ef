#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

namespace varnholt::sim {

using NvBytes = std::array<uint8_t, 128>;

// NV statuses the modem answers with.
inline constexpr uint16_t kNvDone = 0;
inline constexpr uint16_t kNvNotActive = 5;
inline constexpr uint16_t kNvReadOnly = 7;

struct NvItem {
    enum class Access { Active, Inactive, ReadOnly };
    NvBytes data{};
    Access access = Access::Active;

    bool operator==(const NvItem&) const = default;
};

struct NvReadResult {
    uint16_t status;
    NvBytes data;  // zero unless the read succeeded
};

// The modem's NV items: 128 data bytes each, active, inactive (reads as not active) or read-only
// (readable, refuses writes). Items it has never held read as not active.
class NvStore {
  public:
    NvReadResult Read(uint16_t item) const;
    // A write activates an inactive or missing item; a read-only item refuses it.
    uint16_t Write(uint16_t item, const NvBytes& data);
    void Set(uint16_t item, const NvItem& value) { items_[item] = value; }
    // What erasing the file system does.
    void Wipe() { items_.clear(); }
    const std::map<uint16_t, NvItem>& Items() const { return items_; }

    bool operator==(const NvStore&) const = default;

  private:
    std::map<uint16_t, NvItem> items_;
};

// Every item of the factory list with calibration-like content derived from its id (the same on
// every run), the ESN in item 0 and the IMEI in item 550, a few inactive and a few read-only
// items.
NvStore DefaultNvStore(const std::string& imei, uint32_t esn);

// The IMEI as the modem stores it: length 8, then BCD digits behind the 0xA type nibble.
NvBytes EncodeImei(const std::string& digits);

}  // namespace varnholt::sim
