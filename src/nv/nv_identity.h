#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "link/phone_link.h"
#include "nv/nv_item_record.h"

namespace varnholt {

constexpr uint16_t kNvEsnItem = 0;
constexpr uint16_t kNvImeiItem = 550;

// Which modem a set of NV items belongs to: its IMEI and its ESN, each where it is known.
struct NvIdentity {
    std::optional<std::string> imei;  // 15 digits
    std::optional<uint32_t> esn;

    bool Known() const { return imei || esn; }
    bool operator==(const NvIdentity&) const = default;
};

// The digits of an IMEI item: length 8, then BCD digits behind the 0xA type nibble. Nothing
// when the bytes are not an IMEI.
std::optional<std::string> DecodeImei(const NvData& data);
// An ESN item holds the number little-endian; zero means none was ever programmed.
std::optional<uint32_t> DecodeEsn(const NvData& data);

// From the records that were read: item 550 and item 0 in front of the end marker.
NvIdentity IdentityOfRecords(const NvBackupRecords& records);

// "IMEI 356938035643809, ESN 80a1b2c3", or "no IMEI or ESN".
std::string DescribeIdentity(const NvIdentity& identity);
// For a file name: the IMEI, else "esn" and the ESN in hex, else the empty text.
std::string IdentityNamePart(const NvIdentity& identity);

// The modem's own: the ESN it reports and its IMEI item, where it answers for them. A freshly
// flashed modem has lost its IMEI item, but never its ESN.
NvIdentity ReadModemIdentity(PhoneLink& link);

// Whether the two can be told apart: an item known on both sides and different.
bool IdentitiesDiffer(const NvIdentity& a, const NvIdentity& b);
// Whether the two are known to be the same modem: an item known on both sides, none different.
bool IdentitiesMatch(const NvIdentity& a, const NvIdentity& b);

}  // namespace varnholt
