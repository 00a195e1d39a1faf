#pragma once

#include <atomic>
#include <cstdint>

#include "core/thread/EventPool.h"
#include "os/CriticalSection.h"

// Counts jobs in flight so that one thread can wait for all of them: whoever starts a job calls Begin
// before handing it to the scheduler, the job calls End when it is done, and Wait returns once the
// count is back at 0, telling whether every job succeeded. The counter holds an event of the engine's
// event pool, signalled while nothing is in flight: the 0 to 1 step resets it, the 1 to 0 step sets
// it. The destructor waits, then returns the event.
//
// Begin and End may be called from any thread; Wait from one thread at a time. The steps that move
// the count also move the event, under a lock of the counter's own, so that a Begin racing the last
// End can neither leave the event set while a job runs (a waiter would spin) nor reset while none
// does (a waiter would sleep for ever); a waiter reads the count under that lock too, so the last End
// has let go of the counter when Wait returns and the counter may be destroyed.
class JobCounter
{
public:
    JobCounter();
    ~JobCounter();
    JobCounter(const JobCounter&) = delete;
    JobCounter& operator=(const JobCounter&) = delete;

    // One more job in flight.
    void Begin();
    // One job done, a failure counted when success is false. An End without a Begin in flight is
    // refused (asserted in debug).
    void End(bool success);
    // Blocks until no job is in flight; true when none of the jobs ended so far failed.
    bool Wait();

    int32_t GetCount() const { return mCount.load(std::memory_order_acquire); }
    int32_t GetFailureCount() const { return mFailures.load(std::memory_order_acquire); }

private:
    std::atomic<int32_t> mCount{0};
    std::atomic<int32_t> mFailures{0};
    EventPoolHandle mEvent;
    CriticalSection mLock;
};
