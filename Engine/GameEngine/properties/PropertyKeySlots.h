#pragma once

// Finding keys by CRC among the entries at the end of a set's key index that are not in order yet:
// an open-addressing table of their positions, kept at most half full. A slot holds the high half
// of the CRC beside the position, so that a probe past another key rarely has to read the index.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "properties/PropertySet.h"

class PropertyKeySlots
{
public:
    bool Empty() const { return mSlots.empty(); }
    void Clear() { mSlots.clear(); }

    // Makes room for `count` unordered entries: when the table would be more than half full it is
    // made larger and the entries [first, end) of the index are placed in it again (answers true).
    bool Reserve(size_t count, const PropertySet::KeyEntry* pEntries, size_t first, size_t end)
    {
        if (count * 2 <= mSlots.size())
            return false;
        Grow(count, pEntries, first, end);
        return true;
    }

    // Notes that the entry at `index` has the CRC; Reserve has made room.
    void Place(uint64_t crc, size_t index)
    {
        size_t slot = Home(crc);
        while (mSlots[slot].mIndex >= 0)
            slot = (slot + 1) & (mSlots.size() - 1);
        mSlots[slot] = Slot{Tag(crc), static_cast<int32_t>(index)};
    }

    // The position of the placed entry with the CRC, or -1.
    int64_t Find(uint64_t crc, const PropertySet::KeyEntry* pEntries) const
    {
        if (mSlots.empty())
            return -1;
        const uint32_t tag = Tag(crc);
        for (size_t slot = Home(crc);; slot = (slot + 1) & (mSlots.size() - 1))
        {
            const Slot& entry = mSlots[slot];
            if (entry.mIndex < 0)
                return -1;
            if (entry.mTag == tag && pEntries[entry.mIndex].mCrc == crc)
                return entry.mIndex;
        }
    }

    // Asks the memory for the slot where the CRC will be looked up.
    void Prefetch(uint64_t crc) const
    {
        if (!mSlots.empty())
            __builtin_prefetch(&mSlots[Home(crc)]);
    }

private:
    // The larger table of Reserve, kept out of its quick test.
    [[gnu::noinline]] void Grow(size_t count, const PropertySet::KeyEntry* pEntries, size_t first, size_t end)
    {
        size_t slots = mSlots.empty() ? 64 : mSlots.size() * 2;
        while (slots < count * 2)
            slots *= 2;
        mSlots.assign(slots, Slot{});
        for (size_t i = first; i < end; ++i)
            Place(pEntries[i].mCrc, i);
    }

    struct Slot
    {
        uint32_t mTag = 0;
        int32_t mIndex = -1;
    };

    // The key CRC is already well mixed: its low bits pick the first slot.
    size_t Home(uint64_t crc) const { return static_cast<size_t>(crc) & (mSlots.size() - 1); }
    static uint32_t Tag(uint64_t crc) { return static_cast<uint32_t>(crc >> 32); }

    std::vector<Slot> mSlots;
};
