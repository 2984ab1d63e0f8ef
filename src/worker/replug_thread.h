#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "platform/library_loader.h"

namespace varnholt {

// The thread that asks the companion library, every 3 or 5 seconds, to re-plug the modem's USB
// device until the first job starts. It loads the library itself and ends silently when the
// library or its export "Replug" is missing.
class ReplugThread {
  public:
    ReplugThread(Clock& clock, LibraryLoader& loader, std::string libraryPath,
                 std::string deviceText, std::function<bool()> enabled);
    // Pauses the thread and waits for it to end.
    ~ReplugThread();
    ReplugThread(const ReplugThread&) = delete;
    ReplugThread& operator=(const ReplugThread&) = delete;

    void Start();
    // Stops further calls for the rest of the process; returns once no call is under way.
    // Pausing it again does nothing.
    void Pause();
    // Pauses the thread, waits for it to end and unloads the library.
    void UnloadLibrary();

  private:
    void Run();
    // False as soon as the thread is paused; the wait is cut into short sleeps for that.
    bool WaitUnlessPaused(uint32_t ms);
    void Join();

    Clock& clock_;
    LibraryLoader& loader_;
    const std::string libraryPath_;
    const std::string deviceText_;
    const std::function<bool()> enabled_;

    std::mutex mutex_;
    std::condition_variable callEnded_;
    bool paused_ = false;
    bool calling_ = false;
    std::unique_ptr<LoadedLibrary> library_;
    std::thread thread_;
};

}  // namespace varnholt
