#pragma once

// One function slot through which a lower layer calls a higher one (a hook): the higher layer
// fills it when it starts and empties it when it stops, callers may read it from any thread. Null
// until filled; the caller decides what an empty slot answers.

#include <atomic>

template <class Fn>
class HookSlot
{
public:
    void Set(Fn fn) { mFn.store(fn, std::memory_order_release); }
    Fn Get() const { return mFn.load(std::memory_order_acquire); }

private:
    std::atomic<Fn> mFn{nullptr};
};
