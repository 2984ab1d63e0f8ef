#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/serial_device.h"
#include "platform/virtual_clock.h"

namespace varnholt::fuzz {

// A modem that answers every write with the same pieces, each readable delayMs after the write.
// Bytes queued before a write that keeps input stay readable, as on a real port.
class AnsweringDevice : public SerialDevice {
  public:
    struct Piece {
        uint32_t delayMs;
        std::vector<uint8_t> bytes;
    };

    AnsweringDevice(VirtualClock& clock, std::vector<Piece> answer)
        : clock_(clock), answer_(std::move(answer)) {}

    // Bytes readable at once, before any write.
    void Preload(const std::vector<uint8_t>& bytes);
    const std::vector<uint8_t>& FirstWrite() const { return firstWrite_; }

    bool Open(int, int, int, int) override { return true; }
    void Close() override {}
    uint32_t Write(const uint8_t* data, uint32_t length, Purge purge) override;
    uint32_t BytesAvailable() override;
    uint32_t Read(uint8_t* buffer, uint32_t maxLength) override;

  private:
    struct Arrival {
        uint64_t atMs;
        std::vector<uint8_t> bytes;
    };
    void Deliver();

    VirtualClock& clock_;
    std::vector<Piece> answer_;
    std::deque<Arrival> pending_;  // in time order
    std::deque<uint8_t> readable_;
    std::vector<uint8_t> firstWrite_;
};

}  // namespace varnholt::fuzz
