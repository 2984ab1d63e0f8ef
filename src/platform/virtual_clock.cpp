/*
 * Keeps simulated time under one mutex: running_ counts the threads still at work, and wakes_
 * orders the sleepers by wake time. When a thread's sleep, park or leave brings that count to
 * zero, time jumps to the earliest wake-up. Attach marks the calling thread, and Park and Unpark
 * do nothing on a thread without that mark.
 */
#include "platform/virtual_clock.h"

#include <algorithm>

namespace varnholt {

namespace {
thread_local const VirtualClock* attachedTo = nullptr;
}

void VirtualClock::Sleep(uint32_t ms) {
    std::unique_lock lock(mutex_);
    const bool participant = attachedTo == this;
    if (!participant) {
        ++running_;  // a temporary participant for the length of this sleep
    }
    // The ticket keeps sleepers with equal wake times apart, so each can wait for its own entry to
    // vanish.
    const auto entry = std::make_pair(now_ + ms, nextTicket_++);
    --running_;
    wakes_.insert(entry);
    AdvanceIfIdleLocked();
    // Whoever moves time on counts the woken sleepers as running again, so that time cannot
    // move a second time before they have had their turn.
    changed_.wait(lock, [&] { return !wakes_.contains(entry); });
    // The wake-up counted this thread as running; a temporary participant must give that back or
    // time would stand still.
    if (!participant) {
        --running_;
        AdvanceIfIdleLocked();
    }
}

uint32_t VirtualClock::TickCount() {
    std::lock_guard lock(mutex_);
    return static_cast<uint32_t>(now_);
}

uint64_t VirtualClock::Now() {
    std::lock_guard lock(mutex_);
    return now_;
}

void VirtualClock::Advance(uint64_t ms) {
    std::lock_guard lock(mutex_);
    now_ += ms;
    WakeDueLocked();
}

void VirtualClock::Join() {
    std::lock_guard lock(mutex_);
    ++running_;
}

void VirtualClock::Attach() { attachedTo = this; }

void VirtualClock::Leave() {
    std::lock_guard lock(mutex_);
    attachedTo = nullptr;
    --running_;
    AdvanceIfIdleLocked();
}

void VirtualClock::Park() {
    std::lock_guard lock(mutex_);
    if (attachedTo == this) {
        --running_;
        AdvanceIfIdleLocked();
    }
}

void VirtualClock::Unpark() {
    std::lock_guard lock(mutex_);
    if (attachedTo == this) {
        ++running_;
    }
}

void VirtualClock::AdvanceIfIdleLocked() {
    if (running_ > 0 || wakes_.empty()) {
        return;
    }
    now_ = std::max(now_, wakes_.begin()->first);
    WakeDueLocked();
}

void VirtualClock::WakeDueLocked() {
    // With wake-ups at 5, 5 and 9, reaching 5 frees two sleepers and adds 2 to running_.
    while (!wakes_.empty() && wakes_.begin()->first <= now_) {
        wakes_.erase(wakes_.begin());
        ++running_;
    }
    changed_.notify_all();
}

}  // namespace varnholt
