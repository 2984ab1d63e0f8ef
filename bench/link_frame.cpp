// What framing and checking a full streaming block costs, against a plain copy of its bytes.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "link/fcs.h"
#include "link/hdlc.h"
#include "link/phone_link.h"
#include "platform/serial_device.h"
#include "platform/virtual_clock.h"

namespace varnholt {
namespace {

// Answers every write at once with the same reply.
class InstantDevice : public SerialDevice {
  public:
    explicit InstantDevice(std::vector<uint8_t> reply) : reply_(std::move(reply)) {}
    bool Open(int, int, int, int) override { return true; }
    void Close() override {}
    uint32_t Write(const uint8_t*, uint32_t length, Purge) override {
        // Only a write makes the reply readable, so each exchange gets exactly one reply and
        // nothing is pending before the first request.
        armed_ = true;
        return length;
    }
    // The full size is reported at once and stays the same until the read, so a caller that waits
    // for the reply to stop growing sees a finished one.
    uint32_t BytesAvailable() override { return armed_ ? static_cast<uint32_t>(reply_.size()) : 0; }
    uint32_t Read(uint8_t* buffer, uint32_t maxLength) override {
        const uint32_t n = armed_ ? std::min<uint32_t>(maxLength, reply_.size()) : 0;
        std::memcpy(buffer, reply_.data(), n);
        // One read ends the reply: whatever did not fit into maxLength is dropped, and the next
        // read gives 0 until another write.
        armed_ = false;
        return n;
    }

  private:
    std::vector<uint8_t> reply_;
    bool armed_ = false;
};

// A streaming reply that fills most of the reply buffer, some of it stuffed.
std::vector<uint8_t> LargeReply() {
    std::vector<uint8_t> payload(1000);
    for (size_t i = 0; i < payload.size(); ++i) {
        // The product wraps at 256, so each byte value comes round every 256 places: 0x7E at 18,
        // 274, 530 and 786, 0x7D at 91, 347, 603 and 859.
        payload[i] = static_cast<uint8_t>(i * 7);
    }
    payload[0] = 0x08;
    // Taken after the first byte is set, so that the checksum covers it; it is then appended low
    // byte first and stuffed along with the payload.
    const uint16_t fcs = FcsOf(payload.data(), payload.size());
    payload.push_back(static_cast<uint8_t>(fcs));
    payload.push_back(static_cast<uint8_t>(fcs >> 8));
    // Room for the worst case, in which each of the 1002 bytes is stuffed into two, plus the two
    // flags: 2006 bytes. The resize below cuts it to what was used.
    std::vector<uint8_t> frame(2 * payload.size() + 2);
    frame[0] = kHdlcFlag;
    size_t n = 1 + Stuff(payload.data(), payload.size(), frame.data() + 1);
    frame[n++] = kHdlcFlag;
    frame.resize(n);
    return frame;
}

template <typename Body>
double NanosecondsOf(int rounds, Body body) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        body();
    }
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
        .count();
}

void BM_StreamBlockFrameVersusCopy(benchmark::State& state) {
    VirtualClock clock;
    PhoneLink link(std::make_unique<InstantDevice>(LargeReply()), clock);
    link.Port().Open(1, 115200, 8, 1);
    std::array<uint8_t, 1024> block;
    for (size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<uint8_t>(i);  // holds 0x7D and 0x7E, as image data does
    }
    link.StreamWrite(block.data(), 0x00200000, block.size());  // leaves the request in place
    // The copy moves a fixed 1 + 4 + 1024 = 1029 bytes, however long the stuffed frame is.
    std::array<uint8_t, 1 + 4 + 1024> copy;

    // Each timing spans 64 calls, so that the two clock reads around them weigh little on a single
    // call.
    constexpr int kRounds = 64;
    double buildNs = 0;
    double exchangeNs = 0;
    double copyNs = 0;
    for (auto _ : state) {
        buildNs += NanosecondsOf(kRounds, [&] { benchmark::DoNotOptimize(link.BuildFrame()); });
        // BuildFrame, the scripted write and read, ValidateReply.
        exchangeNs += NanosecondsOf(kRounds, [&] {
            bool ok = link.Transact(1, 3000);
            benchmark::DoNotOptimize(ok);
        });
        copyNs += NanosecondsOf(kRounds, [&] {
            std::memcpy(copy.data(), link.FrameBuffer(), copy.size());
            benchmark::DoNotOptimize(copy.data());
            // Makes the compiler treat the copied bytes as read, so it cannot drop the memcpy.
            benchmark::ClobberMemory();
        });
    }
    // Calls per part: 10 iterations make 640. The ratios below need no such division, as both of
    // their sums cover the same number of calls.
    const double count = static_cast<double>(state.iterations()) * kRounds;
    state.counters["build_ns"] = buildNs / count;
    state.counters["exchange_ns"] = exchangeNs / count;
    state.counters["memcpy_ns"] = copyNs / count;
    state.counters["build_per_copy"] = buildNs / copyNs;
    state.counters["exchange_per_copy"] = exchangeNs / copyNs;
}

BENCHMARK(BM_StreamBlockFrameVersusCopy);

}  // namespace
}  // namespace varnholt

BENCHMARK_MAIN();
