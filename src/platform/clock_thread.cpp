#include "platform/clock_thread.h"

#include <utility>

namespace varnholt {

std::thread StartClockThread(Clock& clock, std::function<void()> body) {
    clock.Join();
    return std::thread([&clock, body = std::move(body)] {
        clock.Attach();
        body();
        clock.Leave();
    });
}

}  // namespace varnholt
