#include "sound/SoundChannelStore.h"

#include "core/Assert.h"

#include <new>

namespace SoundSystemInternal
{
namespace MainThread
{

ChannelStore::~ChannelStore()
{
    clear();
}

size_t ChannelStore::LowerBound(int32_t id) const
{
    // New ids are the largest: the common case answers without a search.
    if (mIndex.empty() || mIndex.back().id < id)
        return mIndex.size();
    size_t low = 0;
    size_t high = mIndex.size();
    while (low < high)
    {
        const size_t middle = low + (high - low) / 2;
        if (mIndex[middle].id < id)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

ChannelStore::Entry* ChannelStore::Locate(int32_t id) const
{
    const size_t at = LowerBound(id);
    return at < mIndex.size() && mIndex[at].id == id ? mIndex[at].entry : nullptr;
}

ChannelState& ChannelStore::at(int32_t id)
{
    Entry* entry = Locate(id);
    ENGINE_ASSERT(entry != nullptr);
    return entry != nullptr ? entry->second : (*this)[id];
}

const ChannelState& ChannelStore::at(int32_t id) const
{
    static const ChannelState kAbsent;
    const Entry* entry = Locate(id);
    ENGINE_ASSERT(entry != nullptr);
    return entry != nullptr ? entry->second : kAbsent;
}

ChannelStore::Slot* ChannelStore::TakeSlot()
{
    if (!mFree.empty())
    {
        Slot* slot = mFree.back();
        mFree.pop_back();
        return slot;
    }
    if (mBlockUsed == kBlockEntries)
    {
        mBlocks.emplace_back(new Slot[kBlockEntries]);
        mBlockUsed = 0;
    }
    return &mBlocks.back()[mBlockUsed++];
}

ChannelState& ChannelStore::operator[](int32_t id)
{
    const size_t at = LowerBound(id);
    if (at < mIndex.size() && mIndex[at].id == id)
        return mIndex[at].entry->second;
    Entry* entry = new (TakeSlot()->bytes) Entry(id);
    mIndex.insert(mIndex.begin() + static_cast<ptrdiff_t>(at), IndexRow{id, entry});
    return entry->second;
}

size_t ChannelStore::erase(int32_t id)
{
    const size_t at = LowerBound(id);
    if (at == mIndex.size() || mIndex[at].id != id)
        return 0;
    Entry* entry = mIndex[at].entry;
    // Out of the index first: whatever the record's destruction releases (its playback, and with
    // it controllers) finds the store consistent.
    mIndex.erase(mIndex.begin() + static_cast<ptrdiff_t>(at));
    entry->~Entry();
    mFree.push_back(reinterpret_cast<Slot*>(entry));
    return 1;
}

void ChannelStore::clear()
{
    // Out of the index first, as in erase.
    Rows rows;
    rows.swap(mIndex);
    for (const IndexRow& row : rows)
        row.entry->~Entry();
    if (!mIndex.empty())
    {
        // A destruction made a record: the blocks stay, the old slots are free.
        for (const IndexRow& row : rows)
            mFree.push_back(reinterpret_cast<Slot*>(row.entry));
        return;
    }
    mFree.clear();
    mBlocks.clear();
    mBlockUsed = kBlockEntries;
}

} // namespace MainThread
} // namespace SoundSystemInternal
