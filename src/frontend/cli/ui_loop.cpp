/*
 * Keeps one queue of work under mutex_ and runs it on the UI thread, releasing the mutex around
 * each piece so that the work may itself post more. Run and the modal RunUntil both take their
 * turns through ServeOne, and Quit, Wake and new work end its wait through changed_. Once Quit has
 * cleared running_, Enqueue runs work on the calling thread, with runMutex_ keeping it apart from
 * what Enqueue had queued before.
 */
#include "frontend/cli/ui_loop.h"

#include <future>
#include <utility>

namespace varnholt {

void UiLoop::ServeOne(std::unique_lock<std::mutex>& lock, const std::function<void()>& idle) {
    if (work_.empty()) {
        changed_.wait_for(lock, idlePeriod_, [&] { return !work_.empty() || woken_ || !running_; });
        if (work_.empty()) {
            lock.unlock();
            idle();
            lock.lock();
            return;
        }
    }
    std::function<void()> work = std::move(work_.front());
    work_.pop_front();
    lock.unlock();
    work();
    lock.lock();
    if (work_.empty() && running_) {
        lock.unlock();
        idle();
        lock.lock();
    }
}

int UiLoop::Run(const std::function<void()>& idle) {
    std::unique_lock lock(mutex_);
    while (running_) {
        woken_ = false;
        ServeOne(lock, idle);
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

bool UiLoop::RunUntil(const std::function<bool()>& done) {
    std::unique_lock lock(mutex_);
    if (!running_ || std::this_thread::get_id() != uiThread_) {
        return false;
    }
    for (;;) {
        // Cleared before done() is asked: a Wake that comes while done() runs sets it again, so
        // the wait in ServeOne ends at once and no change is missed.
        woken_ = false;
        lock.unlock();
        if (done()) {
            return true;
        }
        lock.lock();
        if (!running_) {
            return false;
        }
        ServeOne(lock, [] {});
    }
}

void UiLoop::Quit(int exitCode) {
    std::lock_guard lock(mutex_);
    // The first exit code wins; a later Quit does not replace it.
    if (running_) {
        running_ = false;
        exitCode_ = exitCode;
    }
    changed_.notify_all();
}

bool UiLoop::Running() {
    std::lock_guard lock(mutex_);
    return running_;
}

void UiLoop::Wake() {
    std::lock_guard lock(mutex_);
    woken_ = true;
    changed_.notify_all();
}

void UiLoop::Post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    work_.push_back(std::move(work));
    changed_.notify_all();
}

void UiLoop::Invoke(const std::function<void()>& work) {
    std::promise<void> done;
    // Capturing by reference holds because the caller stays here until the work has run; when
    // Enqueue ran it directly there is nothing to wait for.
    if (Enqueue([&] {
            work();
            done.set_value();
        })) {
        done.get_future().wait();
    }
}

void UiLoop::InvokeWithoutWaiting(std::function<void()> work) {
    Enqueue(std::move(work));
}

bool UiLoop::Enqueue(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        if (std::this_thread::get_id() != uiThread_ && running_) {
            work_.push_back([this, work = std::move(work)] {
                // The mutex must be recursive: this work may open a modal loop, which runs further
                // queued work on the same thread while this lock is still held.
                std::lock_guard run(runMutex_);
                work();
            });
            changed_.notify_all();
            return true;
        }
    }
    std::lock_guard run(runMutex_);
    work();
    return false;
}

}  // namespace varnholt
