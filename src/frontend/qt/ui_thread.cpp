#include "frontend/qt/ui_thread.h"

#include <QCoreApplication>
#include <QThread>

#include "frontend/qt/queued_call.h"

namespace varnholt {

UiThread::UiThread() {
    moveToThread(QCoreApplication::instance()->thread());
}

bool UiThread::Invoke(const std::function<void()>& work) {
    if (QThread::currentThread() == thread()) {
        std::lock_guard lock(mutex_);
        if (closed_) {
            return false;
        }
    } else {
        Item item{work};
        std::unique_lock lock(mutex_);
        if (closed_) {
            return false;
        }
        queue_.push_back(&item);
        QueueCall(this, [this] { RunQueued(); });
        finished_.wait(lock, [&] { return item.done; });
        return true;
    }
    work();
    return true;
}

void UiThread::RunQueued() {
    std::unique_lock lock(mutex_);
    while (!queue_.empty()) {
        // Taken off before it runs, so that a nested event loop inside the work goes on with the
        // next item.
        Item* item = queue_.front();
        queue_.pop_front();
        lock.unlock();
        item->work();
        lock.lock();
        item->done = true;
        finished_.notify_all();
    }
}

void UiThread::Close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    // Items queued before closed_ was set still have callers waiting for them.
    RunQueued();
}

}  // namespace varnholt
