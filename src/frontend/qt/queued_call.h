#pragma once

#include <QMetaObject>
#include <QObject>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace varnholt {

// Qt hands a queued call over to the receiver's thread under a lock of its own, which
// ThreadSanitizer cannot see in a Qt not built with it. The hand-over is told to it here: the
// calling thread releases once Qt has built the call, and the receiving thread acquires before the
// call touches anything, so that only what Qt's own code does is left to the suppressions.
class QueuedCallHandOver {
  public:
    QueuedCallHandOver() = default;
    QueuedCallHandOver(const QueuedCallHandOver&) { Release(); }
    QueuedCallHandOver(QueuedCallHandOver&&) noexcept { Release(); }
    QueuedCallHandOver& operator=(const QueuedCallHandOver&) = delete;

    static void Acquire() {
#if defined(__SANITIZE_THREAD__)
        __tsan_acquire(&token_);
#endif
    }

  private:
    static void Release() {
#if defined(__SANITIZE_THREAD__)
        __tsan_release(&token_);
#endif
    }

    static inline char token_ = 0;
};

// The work as Qt stores it: the hand-over is the last member, so its copy into Qt's call object
// comes after the work's.
template <typename Work>
struct QueuedCall {
    Work work;
    QueuedCallHandOver handOver;

    void operator()() {
        QueuedCallHandOver::Acquire();
        work();
    }
};

// Runs `work` on the receiver's thread, from its event loop.
template <typename Work>
void QueueCall(QObject* receiver, Work work) {
    QMetaObject::invokeMethod(receiver, QueuedCall<Work>{std::move(work), {}},
                              Qt::QueuedConnection);
}

}  // namespace varnholt
