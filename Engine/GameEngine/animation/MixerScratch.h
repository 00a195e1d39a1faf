#pragma once

// Per-call scratch of a mixer evaluation: a run of records that lives for one ComputeValue. Short
// runs (the usual few playing controllers) sit in a small buffer inside the holder; longer ones
// come from the calling thread's scratch, which nested mixers share in stack order. Only a run too
// long for the thread's scratch reaches the general heap, through TempBuffer's fallback.

#include <cstdint>
#include <new>

#include "core/memory/TempBuffer.h"

template <class R, int32_t kInline>
class MixerScratch
{
public:
    // count default-constructed records; Data() is null when no memory could be found.
    explicit MixerScratch(int32_t count) : mCount(count > 0 ? count : 0)
    {
        void* block = mInline;
        if (mCount > kInline)
            block = mSpill.Allocate(mCount * static_cast<int32_t>(sizeof(R)), alignof(R));
        if (block == nullptr)
        {
            mCount = 0;
            return;
        }
        mpData = static_cast<R*>(block);
        for (int32_t i = 0; i < mCount; ++i)
            new (mpData + i) R();
    }
    ~MixerScratch()
    {
        for (int32_t i = 0; i < mCount; ++i)
            mpData[i].~R();
    }
    MixerScratch(const MixerScratch&) = delete;
    MixerScratch& operator=(const MixerScratch&) = delete;

    R* Data() { return mpData; }
    int32_t Count() const { return mCount; }
    bool InInlineBuffer() const { return static_cast<const void*>(mpData) == static_cast<const void*>(mInline); }

private:
    alignas(R) unsigned char mInline[sizeof(R) * kInline];
    R* mpData = nullptr;
    int32_t mCount;
    TempBuffer mSpill;
};

// The additive bookkeeping of a mixer walk, shared by every blend: the pass c that the groups above
// leave to additive values, the current group's pass o, the current priority, and whether the walk
// is still at or above the lowest additive priority (it leaves that mode once, never to return).
struct MixerWalkPass
{
    MixerWalkPass(int32_t firstPriority, int32_t minAdditivePriority)
        : mPriority(firstPriority), mMinAdditivePriority(minAdditivePriority),
          mAdditiveAware(firstPriority >= minAdditivePriority)
    {
    }
    // A new priority begins: the finished group's pass reaches the groups below it.
    void LeaveGroup()
    {
        if (mAdditiveAware)
        {
            mPass *= mGroupPass;
            mGroupPass = 1.0f;
        }
    }
    void EnterGroup(int32_t priority)
    {
        mPriority = priority;
        if (mAdditiveAware && priority < mMinAdditivePriority)
            mAdditiveAware = false;
    }
    // Whether a covering group ends the walk: always below the additive entries, above them only
    // once no additive value can pass.
    bool Stops(bool covered, float countedThreshold) const
    {
        return covered && (!mAdditiveAware || mPass < countedThreshold);
    }
    // An evaluated entry's share of the group pass, from its result's and its controller's mixes and
    // its weight as the child left it.
    void TakeEntry(float resultMix, float controllerMix, float weight)
    {
        const float d = (resultMix * controllerMix - 1.0f) * weight + 1.0f;
        mGroupPass = d < mGroupPass ? d : mGroupPass;
    }
    float OutputMix() const { return mGroupPass * mPass; }

    float mPass = 1.0f;
    float mGroupPass = 1.0f;
    int32_t mPriority;
    int32_t mMinAdditivePriority;
    bool mAdditiveAware;
};
