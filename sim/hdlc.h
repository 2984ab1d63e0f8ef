#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace varnholt::sim {

// The modem's side of the asynchronous-HDLC framing. Written apart from the tool's framing on
// purpose, so that a fault in one is never hidden by the same fault in the other.
inline constexpr uint8_t kFlag = 0x7E;
inline constexpr uint8_t kEscape = 0x7D;

// CRC-16/X-25 (the RFC 1662 frame check sequence), computed bit by bit.
uint16_t Fcs16(std::span<const uint8_t> bytes);

// Payload, its FCS low byte first, stuffed; with or without the opening flag, always closed.
std::vector<uint8_t> EncodeFrame(std::span<const uint8_t> payload, bool openingFlag);
// The same with a given FCS, which lets a fault send a wrong one.
std::vector<uint8_t> EncodeFrameWithFcs(std::span<const uint8_t> payload, uint16_t fcs,
                                        bool openingFlag);

// Unstuffs the bytes between two flags and checks the FCS; gives the payload without it.
// Nothing when the stuffing is broken, the frame is shorter than its FCS or the FCS is wrong.
std::optional<std::vector<uint8_t>> DecodeFrame(std::span<const uint8_t> stuffed);

}  // namespace varnholt::sim
