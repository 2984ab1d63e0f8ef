#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace varnholt {

// The terminal front end's UI thread: every display operation and message box runs here, one at
// a time, while the calling thread waits. Once the loop has ended, calls run on the caller's
// thread, still one at a time, so that threads ending after it are never stuck.
class UiLoop {
  public:
    UiLoop() : uiThread_(std::this_thread::get_id()) {}

    // Runs posted work until Quit; the idle callback runs whenever the loop wakes without work.
    int Run(const std::function<void()>& idle);
    void Quit(int exitCode);
    void Post(std::function<void()> work);
    void Invoke(const std::function<void()>& work);

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> work_;
    std::recursive_mutex runMutex_;  // serializes work after the loop has ended
    const std::thread::id uiThread_;
    bool running_ = true;
    int exitCode_ = 0;
};

}  // namespace varnholt
