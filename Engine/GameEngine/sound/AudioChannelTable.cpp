#include "sound/AudioChannelTable.h"

#include "sound/AudioChannel.h"

#include <algorithm>

namespace SoundSystemInternal
{
namespace AudioThread
{

ChannelTable::iterator ChannelTable::LowerBound(int32_t audioId)
{
    return std::lower_bound(mEntries.begin(), mEntries.end(), audioId,
                            [](const Entry& entry, int32_t id) { return entry.first < id; });
}

Channel* ChannelTable::Find(int32_t audioId) const
{
    auto it = const_cast<ChannelTable*>(this)->LowerBound(audioId);
    return it != mEntries.end() && it->first == audioId ? it->second.Get() : nullptr;
}

void ChannelTable::Insert(int32_t audioId, Ptr<Channel> channel)
{
    // New ids are the largest yet: the usual case appends.
    if (mEntries.empty() || mEntries.back().first < audioId)
    {
        mEntries.emplace_back(audioId, std::move(channel));
        return;
    }
    auto it = LowerBound(audioId);
    if (it != mEntries.end() && it->first == audioId)
        it->second = std::move(channel);
    else
        mEntries.emplace(it, audioId, std::move(channel));
}

void ChannelTable::TakeAll(ChannelTable& other)
{
    for (Entry& entry : other.mEntries)
        Insert(entry.first, std::move(entry.second));
    other.mEntries.clear();
}

void ChannelTable::EraseListed(const std::vector<Ptr<Channel>>& channels)
{
    if (channels.empty())
        return;
    // Each listed entry is emptied (the list still holds its channel), then one sweep closes the gaps.
    for (const Ptr<Channel>& channel : channels)
    {
        auto it = LowerBound(channel->GetAudioId());
        if (it != mEntries.end() && it->first == channel->GetAudioId() && it->second.Get() == channel.Get())
            it->second = nullptr;
    }
    std::erase_if(mEntries, [](const Entry& entry) { return !entry.second; });
}

} // namespace AudioThread
} // namespace SoundSystemInternal
