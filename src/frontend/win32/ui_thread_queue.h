#pragma once

#include <windows.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/clock.h"

namespace varnholt {

// Carries work from any thread to the window's UI thread: the caller queues it, posts one
// message to the window and waits until the UI thread has run it. Every modal loop of the UI
// thread (message boxes included) dispatches that message, so work is served while a box is
// open. Once closed, work from other threads is dropped and its callers go on at once. A caller
// waiting for the UI thread is parked on the clock, since the UI thread may itself be sleeping.
class UiThreadQueue {
  public:
    static constexpr UINT kRunMessage = WM_APP + 1;

    explicit UiThreadQueue(Clock& clock) : clock_(clock), uiThread_(std::this_thread::get_id()) {}

    // The window that gets the message; the queue starts serving once it has one.
    void Open(HWND window);
    // On the UI thread, before the window goes away.
    void Close();
    void Invoke(const std::function<void()>& work);
    // The window's answer to kRunMessage.
    void RunPending();

  private:
    struct Call {
        std::function<void()> work;
        bool done = false;
    };

    Clock& clock_;
    std::mutex mutex_;
    std::condition_variable finished_;
    std::deque<std::shared_ptr<Call>> pending_;
    const std::thread::id uiThread_;
    HWND window_ = nullptr;
};

}  // namespace varnholt
