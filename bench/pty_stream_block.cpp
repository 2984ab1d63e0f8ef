// The time of one stream block over a pseudo-terminal: greets a simulated flash programmer
// (varnholt-sim --start-in programmer, see pty_stream_block.sh), opens the file-system image as
// an upgrade does and writes full blocks, each answered by the simulator. The pacing is the
// environment's. usage: bench_pty_stream_block STATE_FOLDER COM_NUMBER BLOCKS Prints
// "stream_block_ms <milliseconds per block>".
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "link/phone_link.h"
#include "platform/posix/posix_serial_device.h"
#include "platform/real_clock.h"

namespace {

constexpr uint8_t kFileSystemImage = 9;
constexpr uint32_t kBlock = 1024;

}  // namespace

int main(int argc, char** argv) {
    using namespace varnholt;
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s STATE_FOLDER COM_NUMBER BLOCKS\n", argv[0]);
        return 2;
    }
    const int port = std::atoi(argv[2]);
    const uint32_t blocks = static_cast<uint32_t>(std::atoi(argv[3]));
    RealClock clock;
    PhoneLink link(PosixSerialDeviceFactory(argv[1], clock).Create(), clock);
    if (!link.Port().Open(port, 115200, 8, 1)) {
        std::fprintf(stderr, "cannot open COM%d\n", port);
        return 1;
    }
    const std::vector<uint8_t> table(16, 0);  // the simulator takes any partition table
    if (!link.StreamHello() || !link.StreamSecurityMode() ||
        !link.StreamPartitionTable(table.data(), static_cast<uint32_t>(table.size())) ||
        !link.StreamOpenMultiImage(kFileSystemImage, nullptr, 0)) {
        std::fprintf(stderr, "the flash programmer did not answer: %s\n", link.LastError().c_str());
        return 1;
    }
    std::vector<uint8_t> data(kBlock);
    for (uint32_t i = 0; i < kBlock; ++i) {
        data[i] = static_cast<uint8_t>(i * 7);  // some bytes that need stuffing
    }
    const auto start = std::chrono::steady_clock::now();
    for (uint32_t i = 0; i < blocks; ++i) {
        if (!link.StreamWrite(data.data(), i * kBlock, kBlock)) {
            std::fprintf(stderr, "block %u: %s\n", i, link.LastError().c_str());
            return 1;
        }
    }
    const std::chrono::duration<double, std::milli> spent =
        std::chrono::steady_clock::now() - start;
    std::printf("stream_block_ms %.3f\n", spent.count() / blocks);
    return link.StreamClose() ? 0 : 1;
}
