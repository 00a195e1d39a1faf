#include "sound/AudioSnapshotMix.h"

#include "sound/AudioBus.h"

#include <algorithm>

namespace SoundSystemInternal
{
namespace AudioThread
{

void PtrModifyRefCount(SnapshotDefinition* definition, int delta)
{
    if (definition != nullptr && definition->mRefCount.fetch_add(delta) + delta == 0)
        delete definition;
}

int32_t SnapshotMix::StartSnapshot(const Ptr<SnapshotDefinition>& definition, float intensity)
{
    const int32_t id = mNextId++;
    SnapshotEntry& entry = mEntries[id];
    entry.id = id;
    entry.definition = definition;
    entry.levels.clear();
    if (definition)
        entry.levels.assign(definition->mLevels.begin(), definition->mLevels.end());
    entry.intensity = intensity;
    mbDirty = true;
    return id;
}

void SnapshotMix::ReleaseSnapshot(int32_t id)
{
    auto it = mEntries.find(id);
    if (it == mEntries.end())
        return;
    it->second.removed = true;
    mbDirty = true;
}

void SnapshotMix::SetSnapshotIntensity(int32_t id, float intensity)
{
    auto it = mEntries.find(id);
    if (it == mEntries.end())
        return;
    it->second.intensity = intensity;
    mbDirty = true;
}

void SnapshotMix::CollectWinners()
{
    mWinners.clear();
    mErase.clear();
    mClearNew.clear();
    for (const auto& [id, entry] : mEntries)
    {
        if (entry.removed || !entry.definition)
        {
            mErase.push_back(id);
            continue;
        }
        if (entry.isNew)
            mClearNew.push_back(id);
        // The levels and the winners are both in bus-name order: one merge per snapshot into the
        // other array (sized for the most it can hold), where an equal level keeps the earlier
        // snapshot as the winner.
        mMerged.resize(mWinners.size() + entry.levels.size());
        const Winner* winner = mWinners.data();
        const Winner* const winnersEnd = winner + mWinners.size();
        Winner* out = mMerged.data();
        for (const auto& [bus, level] : entry.levels)
        {
            const float candidate = level * entry.intensity;
            while (winner != winnersEnd && winner->bus < bus)
                *out++ = *winner++;
            if (winner != winnersEnd && winner->bus == bus)
            {
                *out++ = candidate < winner->level ? Winner{bus, candidate, &entry} : *winner;
                ++winner;
            }
            else
                *out++ = Winner{bus, candidate, &entry};
        }
        while (winner != winnersEnd)
            *out++ = *winner++;
        mMerged.resize(static_cast<size_t>(out - mMerged.data()));
        mWinners.swap(mMerged);
    }
}

void SnapshotMix::Update(std::map<Symbol, Ptr<Bus>>& buses)
{
    if (!mbDirty)
        return;
    mbDirty = false;
    CollectWinners();

    // The winners are in bus-name order, as the bus map is: one walk over both.
    auto busIt = buses.begin();
    for (const Winner& winner : mWinners)
    {
        const Symbol& name = winner.bus;
        while (busIt != buses.end() && busIt->first < name)
            ++busIt;
        if (busIt == buses.end())
            break;
        if (busIt->first != name || busIt->second->mAppliedSnapshotId == winner.entry->id)
            continue;
        Bus& bus = *busIt->second;
        float fade = 0.0f;
        if (winner.entry->isNew)
            fade = winner.entry->definition->mFadeTime;
        else if (auto previous = mEntries.find(bus.mAppliedSnapshotId);
                 previous != mEntries.end() && previous->second.removed && previous->second.definition)
            fade = previous->second.definition->mFadeTime;
        bus.FadeSnapshotLevel(winner.level, fade);
        bus.mAppliedSnapshotId = winner.entry->id;
    }

    // Only a released snapshot lets go of the buses it still holds.
    for (auto& [name, bus] : buses)
    {
        if (mErase.empty())
            break;
        auto applied = mEntries.find(bus->mAppliedSnapshotId);
        if (applied == mEntries.end() || !applied->second.removed)
            continue;
        bus->FadeSnapshotLevel(0.0f, applied->second.definition ? applied->second.definition->mFadeTime : 0.0f);
        bus->mAppliedSnapshotId = -1;
    }

    for (int32_t id : mErase)
        mEntries.erase(id);
    for (int32_t id : mClearNew)
        if (auto it = mEntries.find(id); it != mEntries.end())
            it->second.isNew = false;
}

} // namespace AudioThread
} // namespace SoundSystemInternal
