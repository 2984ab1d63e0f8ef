/*
 * Finds out which modem a set of NV items belongs to, from backup records or from the modem
 * itself, and compares two such answers. Both sources use DecodeImei and treat an ESN of zero as
 * unknown, so their results can be compared directly. A value that cannot be read or decoded stays
 * empty and counts neither for nor against a match.
 */
#include "nv/nv_identity.h"

#include <cstdio>

namespace varnholt {
namespace {

constexpr uint8_t kImeiLength = 8;
constexpr uint8_t kImeiTypeNibble = 0x0A;
constexpr size_t kImeiDigits = 15;

std::string EsnText(uint32_t esn) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", esn);
    return text;
}

}  // namespace

std::optional<std::string> DecodeImei(const NvData& data) {
    if (data[0] != kImeiLength || (data[1] & 0x0F) != kImeiTypeNibble) {
        return std::nullopt;
    }
    std::string digits;
    for (size_t i = 0; i < kImeiDigits; ++i) {
        // The first digit is the high nibble of byte 1; after it each byte gives its low nibble
        // first. Bytes 3A 65 yield 3, 5, 6, and the 15th digit is the high nibble of byte 8.
        const uint8_t byte = data[1 + (i + 1) / 2];
        const uint8_t digit = (i % 2 == 1) ? (byte & 0x0F) : (byte >> 4);
        if (digit > 9) {
            return std::nullopt;
        }
        digits += static_cast<char>('0' + digit);
    }
    return digits;
}

std::optional<uint32_t> DecodeEsn(const NvData& data) {
    // Widened before the shifts, so the top byte cannot run into a sign bit. C3 B2 A1 80 gives
    // 80a1b2c3.
    const uint32_t esn = uint32_t{data[0]} | uint32_t{data[1]} << 8 | uint32_t{data[2]} << 16 |
                         uint32_t{data[3]} << 24;
    if (esn == 0) {
        return std::nullopt;
    }
    return esn;
}

NvIdentity IdentityOfRecords(const NvBackupRecords& records) {
    NvIdentity identity;
    for (const NvItemRecord& record : records) {
        if (EndsNvRecords(record)) {
            break;
        }
        if (record.status != NV_DONE_S) {
            continue;
        }
        // The first record that decodes wins; one that does not leaves the field empty for a later
        // record of the same item.
        if (record.item == kNvImeiItem && !identity.imei) {
            identity.imei = DecodeImei(record.data);
        } else if (record.item == kNvEsnItem && !identity.esn) {
            identity.esn = DecodeEsn(record.data);
        }
    }
    return identity;
}

std::string DescribeIdentity(const NvIdentity& identity) {
    if (!identity.Known()) {
        return "no IMEI or ESN";
    }
    std::string text;
    if (identity.imei) {
        text = "IMEI " + *identity.imei;
    }
    if (identity.esn) {
        text += (text.empty() ? "ESN " : ", ESN ") + EsnText(*identity.esn);
    }
    return text;
}

std::string IdentityNamePart(const NvIdentity& identity) {
    if (identity.imei) {
        return *identity.imei;
    }
    if (identity.esn) {
        return "esn" + EsnText(*identity.esn);
    }
    return "";
}

NvIdentity ReadModemIdentity(PhoneLink& link) {
    NvIdentity identity;
    uint32_t esn = 0;
    if (link.GetEsn(esn) && esn != 0) {
        identity.esn = esn;
    }
    NvData data{};
    uint16_t status = 0;
    if (link.NvRead(kNvImeiItem, data, status) && status == NV_DONE_S) {
        identity.imei = DecodeImei(data);
    }
    return identity;
}

// With nothing known on both sides this and IdentitiesMatch are both false, so neither can stand
// in for the negation of the other.
bool IdentitiesDiffer(const NvIdentity& a, const NvIdentity& b) {
    return (a.imei && b.imei && *a.imei != *b.imei) || (a.esn && b.esn && *a.esn != *b.esn);
}

bool IdentitiesMatch(const NvIdentity& a, const NvIdentity& b) {
    const bool shared = (a.imei && b.imei) || (a.esn && b.esn);
    return shared && !IdentitiesDiffer(a, b);
}

}  // namespace varnholt
