/*
 * Loads a library on a clock thread and calls its "Replug" in a loop, with a wait after each call
 * that depends on the result. Pausing makes Run return instead of suspending it. The mutex covers
 * paused_ and calling_, by which Pause knows whether a call is still in progress.
 */
#include "worker/replug_thread.h"

#include <algorithm>
#include <utility>

#include "platform/clock_thread.h"

namespace varnholt {
namespace {

using ReplugFunction = int (*)(const char* deviceText);

constexpr uint32_t kDisabledWaitMs = 1000;
constexpr uint32_t kWaitAfterZeroMs = 3000;
constexpr uint32_t kWaitAfterOtherMs = 5000;
// How soon a sleeping thread notices that it has been paused.
constexpr uint32_t kPauseSliceMs = 100;

}  // namespace

ReplugThread::ReplugThread(Clock& clock, LibraryLoader& loader, std::string libraryPath,
                           std::string deviceText, std::function<bool()> enabled)
    : clock_(clock),
      loader_(loader),
      libraryPath_(std::move(libraryPath)),
      deviceText_(std::move(deviceText)),
      enabled_(std::move(enabled)) {}

ReplugThread::~ReplugThread() {
    Pause();
    Join();
}

void ReplugThread::Start() {
    thread_ = StartClockThread(clock_, [this] { Run(); });
}

void ReplugThread::Pause() {
    std::unique_lock lock(mutex_);
    // Set before this thread parks: a parked pauser lets virtual time run on.
    paused_ = true;
    // Run tests paused_ and sets calling_ under one lock, so once paused_ is set no new call can
    // begin.
    if (!calling_)
        return;
    lock.unlock();
    ParkedScope parked(clock_);
    lock.lock();
    callEnded_.wait(lock, [this] { return !calling_; });
}

void ReplugThread::UnloadLibrary() {
    Pause();
    Join();
    // Released only after the join, since Run calls through a pointer into this library.
    library_.reset();
}

void ReplugThread::Join() {
    // Covers a thread that was never started or is already joined, as when the destructor follows
    // UnloadLibrary.
    if (!thread_.joinable())
        return;
    ParkedScope parked(clock_);
    thread_.join();
}

void ReplugThread::Run() {
    std::unique_ptr<LoadedLibrary> library = loader_.Load(libraryPath_);
    if (library == nullptr)
        return;
    // The library stays loaded even without the export, until it is unloaded on purpose.
    const auto replug = reinterpret_cast<ReplugFunction>(library->FindFunction("Replug"));
    {
        std::lock_guard lock(mutex_);
        library_ = std::move(library);
    }
    if (replug == nullptr)
        return;

    for (;;) {
        if (!enabled_()) {
            // A disabled thread keeps polling, so enabling it takes effect within about a second.
            if (!WaitUnlessPaused(kDisabledWaitMs))
                return;
            continue;
        }
        {
            std::lock_guard lock(mutex_);
            if (paused_)
                return;
            calling_ = true;
        }
        // Called without the mutex, so that Pause can set paused_ during a long call and then wait
        // for its end.
        const int result = replug(deviceText_.c_str());
        {
            std::lock_guard lock(mutex_);
            calling_ = false;
        }
        callEnded_.notify_all();
        if (!WaitUnlessPaused(result != 0 ? kWaitAfterOtherMs : kWaitAfterZeroMs))
            return;
    }
}

bool ReplugThread::WaitUnlessPaused(uint32_t ms) {
    while (ms > 0) {
        // The last slice is cut to what is left: 250 ms sleeps 100, 100 and 50, with paused_
        // checked after each.
        const uint32_t slice = std::min(ms, kPauseSliceMs);
        clock_.Sleep(slice);
        ms -= slice;
        std::lock_guard lock(mutex_);
        if (paused_)
            return false;
    }
    return true;
}

}  // namespace varnholt
