#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace varnholt {

// The terminal front end's UI thread: every display operation and message box runs here, one at
// a time and in the order called; a question's caller waits for it, a display change's caller
// does not. Once the loop has ended, calls run on the caller's thread, still one at a time, so
// that threads ending after it are never stuck.
class UiLoop {
  public:
    // How often an idle loop looks at what its idle callback watches (keyboard, signals).
    static constexpr std::chrono::milliseconds kIdlePeriod{200};

    explicit UiLoop(std::chrono::milliseconds idlePeriod = kIdlePeriod)
        : uiThread_(std::this_thread::get_id()), idlePeriod_(idlePeriod) {}

    // Runs posted work until Quit; the idle callback runs whenever the loop wakes without work
    // and whenever posted work has left the queue empty, so that what the work changed (an
    // enabled START) is acted on at once rather than a period later.
    int Run(const std::function<void()>& idle);
    // A modal loop inside a piece of work on the UI thread (a message box): goes on serving
    // posted work, so that display calls of other threads never wait for the operator, until
    // `done` holds. `done` is looked at after each piece of work and after each Wake. False when
    // the loop is not running (it has ended, or this is not its thread): nothing can be served.
    bool RunUntil(const std::function<bool()>& done);
    void Quit(int exitCode);
    bool Running();
    // Lets a modal loop look at its condition again.
    void Wake();
    void Post(std::function<void()> work);
    void Invoke(const std::function<void()>& work);
    // As Invoke, but the caller goes on at once: a worker that shows a text per NV item waits
    // neither for the terminal's thread to wake nor for a slow terminal to take the text.
    void InvokeWithoutWaiting(std::function<void()> work);

  private:
    // Runs one piece of posted work, or waits up to the period for one; with the lock held.
    void ServeOne(std::unique_lock<std::mutex>& lock, const std::function<void()>& idle);
    // Queues work for the UI thread and says true; on the UI thread itself, or once the loop has
    // ended, runs it here and says false.
    bool Enqueue(std::function<void()> work);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> work_;
    std::recursive_mutex runMutex_;  // serializes work after the loop has ended
    const std::thread::id uiThread_;
    const std::chrono::milliseconds idlePeriod_;
    bool running_ = true;
    bool woken_ = false;
    int exitCode_ = 0;
};

}  // namespace varnholt
