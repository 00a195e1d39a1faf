#pragma once

// The slices of a DYNAMIC buffer that discard maps go round. A discard gives up the current slice
// (busy until the work recorded so far has run) and moves to the next one; when that one is still
// busy and the ring may grow, a slice never used before joins the ring instead. The ring touches (and
// keeps resident) only as many slices as the work in flight holds, not all of them.
//
// The order of the ring is a cycle kept in `after`: a new slice goes in right after the current
// one, so the walk keeps meeting the slices oldest first. (Appending it at the end instead would let
// the walk wrap to younger slices while older ones sit free, and grow the ring whenever the GPU lags.)

#include <cstdint>
#include <vector>

namespace vkdev
{
class DiscardRing
{
public:
    // `count` slices in all, the first `inUse` (at least 1) in the ring from the start.
    void Init(uint32_t count, uint32_t inUse)
    {
        mCount = count;
        mInUse = inUse < 1 ? 1 : (inUse > count ? count : inUse);
        mCurrent = 0;
        mBusyUntil.assign(count, 0);
        mAfter.assign(count, 0);
        for (uint32_t slice = 0; slice < mInUse; ++slice)
            mAfter[slice] = slice + 1 < mInUse ? slice + 1 : 0;
    }

    // Gives up the current slice, busy until `busyUntil`. The slice to take next, and whether it is
    // still in use: the caller then waits for `BusyUntil(slice)` before writing it (`isComplete`
    // answers whether a serial's work has run).
    template <class IsComplete>
    uint32_t Discard(uint64_t busyUntil, IsComplete&& isComplete, bool& mustWait)
    {
        mBusyUntil[mCurrent] = busyUntil;
        const uint32_t next = mAfter[mCurrent];
        mustWait = false;
        if (isComplete(mBusyUntil[next]))
            return next;
        if (mInUse < mCount)
        {
            const uint32_t fresh = mInUse++;
            mAfter[fresh] = next;
            mAfter[mCurrent] = fresh;
            return fresh;
        }
        mustWait = true;
        return next;
    }
    // Makes the slice Discard answered current (after any wait).
    void Take(uint32_t slice) { mCurrent = slice; }

    uint32_t Current() const { return mCurrent; }
    uint32_t InUse() const { return mInUse; }
    uint32_t Count() const { return mCount; }
    uint64_t BusyUntil(uint32_t slice) const { return mBusyUntil[slice]; }

private:
    uint32_t mCount = 1;
    uint32_t mInUse = 1;
    uint32_t mCurrent = 0;
    std::vector<uint64_t> mBusyUntil;
    std::vector<uint32_t> mAfter;
};
} // namespace vkdev
