#pragma once

// The main thread's channel records by id. A record never moves while it lives (the frame's list of
// changed channels, the music entries and the playback scheduler hold pointers to records across
// insertions), so the records sit in fixed blocks, each on cache lines of its own, and an index of
// {id, record} sorted by id serves lookups (binary search) and walks in ascending id order. Ids come
// from an increasing counter, so a new record almost always goes at the end of the index.
// The interface is the subset of an ordered map the sound system uses: entries have `first` (the id)
// and `second` (the record).

#include "sound/SoundChannelState.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace SoundSystemInternal
{
namespace MainThread
{

class ChannelStore
{
public:
    // One record with its id; its own cache lines, so that a record's hot fields (at the front of
    // ChannelState) never share a line with another record's.
    struct alignas(64) Entry
    {
        explicit Entry(int32_t id) : first(id) {}
        const int32_t first;
        ChannelState second;
    };

private:
    struct IndexRow
    {
        int32_t id;
        Entry* entry;
    };
    using Rows = std::vector<IndexRow>;

    template <class Row, class Value>
    class Iterator
    {
    public:
        Iterator() = default;
        explicit Iterator(Row* row) : mpRow(row) {}
        Value& operator*() const { return *mpRow->entry; }
        Value* operator->() const { return mpRow->entry; }
        Iterator& operator++()
        {
            ++mpRow;
            return *this;
        }
        bool operator==(const Iterator& other) const { return mpRow == other.mpRow; }
        bool operator!=(const Iterator& other) const { return mpRow != other.mpRow; }

    private:
        Row* mpRow = nullptr;
    };

public:
    using iterator = Iterator<IndexRow, Entry>;
    using const_iterator = Iterator<const IndexRow, const Entry>;

    ChannelStore() = default;
    ~ChannelStore();
    ChannelStore(const ChannelStore&) = delete;
    ChannelStore& operator=(const ChannelStore&) = delete;

    iterator begin() { return iterator(mIndex.data()); }
    iterator end() { return iterator(mIndex.data() + mIndex.size()); }
    const_iterator begin() const { return const_iterator(mIndex.data()); }
    const_iterator end() const { return const_iterator(mIndex.data() + mIndex.size()); }

    size_t size() const { return mIndex.size(); }
    bool empty() const { return mIndex.empty(); }
    size_t count(int32_t id) const { return Locate(id) != nullptr ? 1 : 0; }
    iterator find(int32_t id)
    {
        const size_t at = LowerBound(id);
        return at < mIndex.size() && mIndex[at].id == id ? iterator(mIndex.data() + at) : end();
    }
    const_iterator find(int32_t id) const
    {
        const size_t at = LowerBound(id);
        return at < mIndex.size() && mIndex[at].id == id ? const_iterator(mIndex.data() + at) : end();
    }
    // The record of the id; the id must be live.
    ChannelState& at(int32_t id);
    const ChannelState& at(int32_t id) const;
    // The record of the id, made (default values) when absent.
    ChannelState& operator[](int32_t id);
    // Destroys the record of the id; answers how many went (0 or 1).
    size_t erase(int32_t id);
    void clear();

private:
    static constexpr size_t kBlockEntries = 32;
    struct alignas(Entry) Slot
    {
        unsigned char bytes[sizeof(Entry)];
    };

    // The first row whose id is not below the id.
    size_t LowerBound(int32_t id) const;
    Entry* Locate(int32_t id) const;
    // A free slot, from the free list or a new block; null when no memory.
    Slot* TakeSlot();

    Rows mIndex;
    std::vector<std::unique_ptr<Slot[]>> mBlocks;
    // Slots whose records were erased, reused first.
    std::vector<Slot*> mFree;
    // Slots of the newest block not handed out yet.
    size_t mBlockUsed = kBlockEntries;
};

} // namespace MainThread
} // namespace SoundSystemInternal
