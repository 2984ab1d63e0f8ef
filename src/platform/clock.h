#pragma once

#include <cstdint>

namespace varnholt {

// Every wait of the product goes through this, so that tests can run hours of waits in virtual time.
class Clock {
public:
    virtual ~Clock() = default;

    virtual void Sleep(uint32_t ms) = 0;
    // Milliseconds, 32 bits, wrapping; differences are taken in unsigned arithmetic.
    virtual uint32_t TickCount() = 0;

    // Virtual time advances only while no participating thread is running. A thread that is about
    // to start is announced by its parent (Join), claims that place as its first act (Attach) and
    // withdraws when it ends (Leave); a participant that waits for something other than the clock
    // parks itself meanwhile. Real clocks ignore all of these. StartClockThread does the first three.
    virtual void Join() {}
    virtual void Attach() {}
    virtual void Leave() {}
    virtual void Park() {}
    virtual void Unpark() {}
};

// Marks the current thread as waiting on something other than the clock for its scope.
class ParkedScope {
public:
    explicit ParkedScope(Clock& clock) : clock_(clock) { clock_.Park(); }
    ~ParkedScope() { clock_.Unpark(); }
    ParkedScope(const ParkedScope&) = delete;
    ParkedScope& operator=(const ParkedScope&) = delete;

private:
    Clock& clock_;
};

}  // namespace varnholt
