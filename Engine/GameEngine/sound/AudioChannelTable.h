#pragma once

// The audio thread's channels by audio-thread id, in ascending id order: one array of {id, channel}
// entries. Every pass walks all of them, so they sit side by side (four to a cache line) rather than
// in tree nodes scattered over the heap; ids only grow, so registering a channel appends. Audio
// thread only.

#include "core/object/Ptr.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace SoundSystemInternal
{
namespace AudioThread
{

class Channel;
void PtrModifyRefCount(Channel* channel, int delta);

class ChannelTable
{
public:
    using Entry = std::pair<int32_t, Ptr<Channel>>;
    using iterator = std::vector<Entry>::iterator;
    using const_iterator = std::vector<Entry>::const_iterator;

    iterator begin() { return mEntries.begin(); }
    iterator end() { return mEntries.end(); }
    const_iterator begin() const { return mEntries.begin(); }
    const_iterator end() const { return mEntries.end(); }
    size_t size() const { return mEntries.size(); }
    bool empty() const { return mEntries.empty(); }
    void clear() { mEntries.clear(); }

    // The channel under `audioId`; null when none.
    Channel* Find(int32_t audioId) const;
    // Enters `channel` under `audioId`, replacing the channel that id named before.
    void Insert(int32_t audioId, Ptr<Channel> channel);
    // Moves every entry of `other` in (replacing equal ids) and empties it.
    void TakeAll(ChannelTable& other);
    // Drops the entries of the channels listed, in one sweep of the array.
    void EraseListed(const std::vector<Ptr<Channel>>& channels);

private:
    iterator LowerBound(int32_t audioId);

    std::vector<Entry> mEntries;
};

} // namespace AudioThread
} // namespace SoundSystemInternal
