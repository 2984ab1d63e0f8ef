/*
 * Passes work between threads as shared Call records in a deque guarded by one mutex: Invoke adds
 * a record and waits, and RunPending or Close marks it done and wakes the waiter.
 */
#include "frontend/win32/ui_thread_queue.h"

namespace varnholt {

void UiThreadQueue::Open(HWND window) {
    std::lock_guard lock(mutex_);
    window_ = window;
}

void UiThreadQueue::Close() {
    std::lock_guard lock(mutex_);
    window_ = nullptr;
    for (const std::shared_ptr<Call>& call : pending_) {
        call->done = true;
    }
    pending_.clear();
    finished_.notify_all();
}

void UiThreadQueue::Invoke(const std::function<void()>& work) {
    // Queueing here would block the only thread that can serve the queue.
    if (std::this_thread::get_id() == uiThread_) {
        if (window_ != nullptr) {
            work();
        }
        return;
    }
    auto call = std::make_shared<Call>();
    call->work = work;
    std::unique_lock lock(mutex_);
    // The mutex stays held until the push, so RunPending cannot find the deque still empty.
    if (window_ == nullptr || !PostMessageW(window_, kRunMessage, 0, 0)) {
        return;
    }
    pending_.push_back(call);
    lock.unlock();
    ParkedScope parked(clock_);
    lock.lock();
    finished_.wait(lock, [&] { return call->done; });
}

void UiThreadQueue::RunPending() {
    std::unique_lock lock(mutex_);
    while (!pending_.empty()) {
        std::shared_ptr<Call> call = pending_.front();
        pending_.pop_front();
        // Released so that the work itself may call Close, and others may queue more meanwhile.
        lock.unlock();
        call->work();
        lock.lock();
        call->done = true;
        finished_.notify_all();
    }
}

}  // namespace varnholt
