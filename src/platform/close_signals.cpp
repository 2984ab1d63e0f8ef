#include "platform/close_signals.h"

#include <atomic>

namespace varnholt {
namespace {

std::atomic<int> interrupts{0};
std::atomic<int> hangups{0};
static_assert(std::atomic<int>::is_always_lock_free, "counted inside signal handlers");

std::atomic<int>& CountOf(CloseSignal signal) {
    return signal == CloseSignal::Hangup ? hangups : interrupts;
}

bool TakeOne(std::atomic<int>& count) {
    int seen = count.load();
    while (seen > 0) {
        if (count.compare_exchange_weak(seen, seen - 1)) {
            return true;
        }
    }
    return false;
}

}  // namespace

void NoteCloseSignal(CloseSignal signal) {
    CountOf(signal).fetch_add(1);
}

std::optional<CloseSignal> TakeCloseSignal() {
    for (CloseSignal signal : {CloseSignal::Hangup, CloseSignal::Interrupt}) {
        if (TakeOne(CountOf(signal))) {
            return signal;
        }
    }
    return std::nullopt;
}

bool CloseSignalPending() {
    return hangups.load() > 0 || interrupts.load() > 0;
}

void DropInterrupts() {
    interrupts.store(0);
}

}  // namespace varnholt
