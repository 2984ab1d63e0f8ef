#pragma once

#include <QObject>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace varnholt {

// Carries work from any thread to the Qt UI thread and waits for it there. The work runs from the
// event loop, also from the nested loop of an open message box, so a box never holds up display
// calls of other threads. Once closed, work that would need the UI thread is dropped at once:
// the window is gone and jobs that end after it must never wait for it.
class UiThread : public QObject {
  public:
    UiThread();

    // False when the work was dropped.
    bool Invoke(const std::function<void()>& work);
    // On the UI thread: runs what is queued, then drops everything that comes later.
    void Close();

  private:
    struct Item {
        std::function<void()> work;
        bool done = false;
    };

    void RunQueued();

    std::mutex mutex_;
    std::condition_variable finished_;
    std::deque<Item*> queue_;
    bool closed_ = false;
};

}  // namespace varnholt
