/*
 * Turns payloads into byte-stuffed, flag-ended frames and back again. Both directions rest on one
 * checksum function, and the encoder that computes the checksum only hands it to the one that
 * takes it ready-made.
 */
#include "sim/hdlc.h"

namespace varnholt::sim {

uint16_t Fcs16(std::span<const uint8_t> bytes) {
    uint16_t crc = 0xFFFF;
    for (uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            // Bits leave at the low end, so the CCITT polynomial 0x1021 is used mirrored, as
            // 0x8408.
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0x8408) : (crc >> 1);
        }
    }
    return static_cast<uint16_t>(~crc);
}

std::vector<uint8_t> EncodeFrame(std::span<const uint8_t> payload, bool openingFlag) {
    return EncodeFrameWithFcs(payload, Fcs16(payload), openingFlag);
}

std::vector<uint8_t> EncodeFrameWithFcs(std::span<const uint8_t> payload, uint16_t fcs,
                                        bool openingFlag) {
    std::vector<uint8_t> body(payload.begin(), payload.end());
    body.push_back(static_cast<uint8_t>(fcs & 0xFF));
    body.push_back(static_cast<uint8_t>(fcs >> 8));

    std::vector<uint8_t> frame;
    // Worst case: all bytes escaped, plus two flags.
    frame.reserve(body.size() * 2 + 2);
    if (openingFlag) {
        frame.push_back(kFlag);
    }
    for (uint8_t byte : body) {
        if (byte == kFlag || byte == kEscape) {
            frame.push_back(kEscape);
            // 0x7E goes out as 7D 5E and 0x7D as 7D 5D, so a bare 0x7E can end a frame.
            frame.push_back(byte ^ 0x20);
        } else {
            frame.push_back(byte);
        }
    }
    frame.push_back(kFlag);
    return frame;
}

std::optional<std::vector<uint8_t>> DecodeFrame(std::span<const uint8_t> stuffed) {
    std::vector<uint8_t> body;
    body.reserve(stuffed.size());
    for (size_t i = 0; i < stuffed.size(); ++i) {
        if (stuffed[i] != kEscape) {
            body.push_back(stuffed[i]);
        } else if (i + 1 < stuffed.size()) {
            body.push_back(stuffed[++i] ^ 0x20);
        } else {
            return std::nullopt;
        }
    }
    // A body of just 00 00 passes as an empty payload, the checksum of no bytes being 0.
    if (body.size() < 2) {
        return std::nullopt;
    }
    const size_t payloadLength = body.size() - 2;
    const uint16_t received =
        static_cast<uint16_t>(body[payloadLength] | body[payloadLength + 1] << 8);
    body.resize(payloadLength);
    if (Fcs16(body) != received) {
        return std::nullopt;
    }
    return body;
}

}  // namespace varnholt::sim
