#include "frontend/cli/ui_loop.h"

#include <chrono>
#include <future>
#include <utility>

namespace varnholt {

int UiLoop::Run(const std::function<void()>& idle) {
    std::unique_lock lock(mutex_);
    while (running_) {
        if (work_.empty()) {
            changed_.wait_for(lock, std::chrono::milliseconds(200));
            if (work_.empty()) {
                lock.unlock();
                idle();
                lock.lock();
                continue;
            }
        }
        std::function<void()> work = std::move(work_.front());
        work_.pop_front();
        lock.unlock();
        work();
        lock.lock();
    }
    // Work posted too late still runs, here, so that nobody waits for it for ever.
    while (!work_.empty()) {
        std::function<void()> work = std::move(work_.front());
        work_.pop_front();
        lock.unlock();
        work();
        lock.lock();
    }
    return exitCode_;
}

void UiLoop::Quit(int exitCode) {
    std::lock_guard lock(mutex_);
    if (running_) {
        running_ = false;
        exitCode_ = exitCode;
    }
    changed_.notify_all();
}

void UiLoop::Post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    work_.push_back(std::move(work));
    changed_.notify_all();
}

void UiLoop::Invoke(const std::function<void()>& work) {
    std::promise<void> done;
    {
        std::unique_lock lock(mutex_);
        if (std::this_thread::get_id() != uiThread_ && running_) {
            work_.push_back([&] {
                std::lock_guard run(runMutex_);
                work();
                done.set_value();
            });
            changed_.notify_all();
            lock.unlock();
            done.get_future().wait();
            return;
        }
    }
    std::lock_guard run(runMutex_);
    work();
}

}  // namespace varnholt
