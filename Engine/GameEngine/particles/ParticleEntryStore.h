#pragma once

// The live particles of one bucket: a growable block of entries of one layout. Appending grows the
// capacity by max(capacity, 4) (4, 8, 16...); emptying keeps the block, so a bucket refilled every
// frame stops allocating after its first fill. A growth that cannot get its block leaves the store
// as it was and answers null. Entries are released in ascending order.
//
// One writer at a time (the main thread, or the bucket's simulation job, never both).

#include <cstdint>
#include <new>
#include <utility>

#include "containers/ArrayCapacity.h"
#include "containers/DArray.h"

template <class Entry>
class ParticleEntryStore
{
    static constexpr ArrayGrowth kGrowth{4, 4};

public:
    ParticleEntryStore() = default;
    ParticleEntryStore(const ParticleEntryStore&) = delete;
    ParticleEntryStore& operator=(const ParticleEntryStore&) = delete;
    ~ParticleEntryStore()
    {
        Truncate(0);
        FreeArrayStorage(mpStorage);
    }

    int32_t GetSize() const { return mSize; }
    int32_t GetCapacity() const { return mCapacity; }
    Entry& operator[](int32_t index) { return mpStorage[index]; }
    const Entry& operator[](int32_t index) const { return mpStorage[index]; }

    // A default entry at the end, or null when the store cannot grow.
    Entry* AddDefault()
    {
        if (mSize == mCapacity && !Grow())
            return nullptr;
        Entry* entry = ::new (static_cast<void*>(mpStorage + mSize)) Entry();
        ++mSize;
        return entry;
    }

    // Destroys the entries from count on, in ascending order; the block stays.
    void Truncate(int32_t count)
    {
        if (count < 0)
            count = 0;
        for (int32_t i = count; i < mSize; ++i)
            mpStorage[i].~Entry();
        if (count < mSize)
            mSize = count;
    }

private:
    bool Grow()
    {
        const int64_t capacity = ArrayCapacityAfter(mCapacity, ArrayGrowthStep(mCapacity, kGrowth));
        if (capacity < 0)
            return false;
        Entry* block = static_cast<Entry*>(AllocateArrayStorage(capacity, sizeof(Entry), alignof(Entry)));
        if (block == nullptr)
            return false;
        for (int32_t i = 0; i < mSize; ++i)
        {
            ::new (static_cast<void*>(block + i)) Entry(std::move(mpStorage[i]));
            mpStorage[i].~Entry();
        }
        FreeArrayStorage(mpStorage);
        mpStorage = block;
        mCapacity = static_cast<int32_t>(capacity);
        return true;
    }

    Entry* mpStorage = nullptr;
    int32_t mSize = 0;
    int32_t mCapacity = 0;
};
