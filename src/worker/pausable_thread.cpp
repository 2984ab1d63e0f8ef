#include "worker/pausable_thread.h"

#include <utility>

#include "platform/clock_thread.h"
#include "platform/clock_wait.h"

namespace varnholt {

void PausableThread::Start(std::function<void()> body) {
    {
        std::lock_guard lock(mutex_);
        // Set before the thread exists, so that a Pause right after Start waits for the first
        // checkpoint instead of taking the body for ended.
        running_ = true;
    }
    thread_ = StartClockThread(clock_, [this, body = std::move(body)] {
        body();
        std::unique_lock lock(mutex_);
        running_ = false;
        changed_.notify_all();
        changed_.wait(lock, [this] { return pausersWaiting_ == 0; });
    });
}

bool PausableThread::Checkpoint() {
    std::unique_lock lock(mutex_);
    if (pauseWanted_ && !ending_) {
        held_ = true;
        changed_.notify_all();
        // The body parks only after the waiting pausers have left their own parked scopes;
        // otherwise neither side might be counted and virtual time could run on.
        changed_.wait(lock, [this] { return pausersWaiting_ == 0; });
        {
            ParkedScope parked(clock_);
            changed_.wait(lock, [this] { return !pauseWanted_ || ending_; });
        }
        held_ = false;
        changed_.notify_all();
    }
    return !ending_;
}

bool PausableThread::WaitUnlessHeld(uint32_t ms) {
    return !WaitUntil(clock_, ms, kWaitSliceMs, [this] { return HoldWanted(); });
}

bool PausableThread::HoldWanted() {
    std::lock_guard lock(mutex_);
    return pauseWanted_ || ending_;
}

void PausableThread::Pause() {
    std::unique_lock lock(mutex_);
    pauseWanted_ = true;
    ++pausersWaiting_;
    {
        ParkedScope parked(clock_);
        // A body that has ended or was never started sets no held_, so running_ must release the
        // pauser.
        changed_.wait(lock, [this] { return held_ || !running_; });
    }
    --pausersWaiting_;
    changed_.notify_all();
}

void PausableThread::Resume() {
    std::unique_lock lock(mutex_);
    pauseWanted_ = false;
    changed_.notify_all();
    // Not parked here, so the resumer stays counted by the clock until the body has left its
    // parked scope.
    changed_.wait(lock, [this] { return !held_; });
}

bool PausableThread::IsPaused() {
    std::lock_guard lock(mutex_);
    return pauseWanted_;
}

void PausableThread::RequestStop() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
}

void PausableThread::Stop() {
    RequestStop();
    if (thread_.joinable()) {
        ParkedScope parked(clock_);
        thread_.join();
    }
}

}  // namespace varnholt
