#pragma once

// Per-call scratch of a mixer evaluation: a run of records that lives for one ComputeValue. Short
// runs (the usual few playing controllers) sit in a small buffer inside the holder; longer ones
// come from the calling thread's scratch, which nested mixers share in stack order. Only a run too
// long for the thread's scratch reaches the general heap, through TempBuffer's fallback.

#include <cstdint>
#include <new>

#include "core/memory/TempBuffer.h"

template <class R, int32_t kInline = 8>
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
