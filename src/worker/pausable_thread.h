#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/clock.h"

namespace varnholt {

// A thread that works in rounds and can be held between them, never inside one: its body calls
// Checkpoint() between rounds, and Pause() returns only once the body is held there (or has
// ended), so a pauser can take over whatever the rounds use. Whoever wakes another side stays
// counted by the clock until that side runs again, so virtual time never slips past a hand-over.
class PausableThread {
  public:
    explicit PausableThread(Clock& clock) : clock_(clock) {}
    ~PausableThread() { Stop(); }
    PausableThread(const PausableThread&) = delete;
    PausableThread& operator=(const PausableThread&) = delete;

    // Starts the body on a thread of the clock. Called once.
    void Start(std::function<void()> body);
    // For the body: holds while paused; false when the body is to end.
    bool Checkpoint();
    // For the body: sleeps ms on the clock, but ends within a few milliseconds once a pause or
    // the end is wanted, so that a job starting on the line waits for no idle round. False then.
    bool WaitUnlessHeld(uint32_t ms);

    void Pause();
    void Resume();
    bool IsPaused();
    // Ends the body at its next checkpoint, a paused body at once. Stop also waits for it.
    void RequestStop();
    void Stop();

  private:
    static constexpr uint32_t kWaitSliceMs = 5;

    bool HoldWanted();

    Clock& clock_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool pauseWanted_ = false;
    bool held_ = false;
    bool running_ = false;
    bool ending_ = false;
    int pausersWaiting_ = 0;
    std::thread thread_;
};

}  // namespace varnholt
