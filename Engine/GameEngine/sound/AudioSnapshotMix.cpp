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
    mbSlotsStale = true;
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

void SnapshotMix::PlaceLevels()
{
    mbSlotsStale = false;
    mWinners.clear();
    for (const auto& [id, entry] : mEntries)
        for (const auto& [bus, level] : entry.levels)
            mWinners.push_back(Winner{bus, 0.0f, nullptr, nullptr});
    std::sort(mWinners.begin(), mWinners.end(), [](const Winner& a, const Winner& b) { return a.bus < b.bus; });
    mWinners.erase(
        std::unique(mWinners.begin(), mWinners.end(), [](const Winner& a, const Winner& b) { return a.bus == b.bus; }),
        mWinners.end());
    mbWinnerBusesFound = false;
    // Both the levels and the slots are in bus-name order: one walk per snapshot.
    for (auto& [id, entry] : mEntries)
    {
        entry.slots.clear();
        uint32_t slot = 0;
        for (const auto& [bus, level] : entry.levels)
        {
            while (mWinners[slot].bus < bus)
                ++slot;
            entry.slots.push_back(slot);
        }
    }
}

void SnapshotMix::CollectWinners()
{
    if (mbSlotsStale)
        PlaceLevels();
    for (Winner& winner : mWinners)
        winner.entry = nullptr;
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
        // In id order, where an equal level keeps the earlier snapshot as the winner.
        for (size_t i = 0; i < entry.levels.size(); ++i)
        {
            const float candidate = entry.levels[i].second * entry.intensity;
            Winner& winner = mWinners[entry.slots[i]];
            if (winner.entry == nullptr || candidate < winner.level)
            {
                winner.level = candidate;
                winner.entry = &entry;
            }
        }
    }
}

void SnapshotMix::FindWinnerBuses(std::map<Symbol, Ptr<Bus>>& buses, uint64_t busListVersion)
{
    // The winners are in bus-name order, as the bus map is: one walk over both.
    auto busIt = buses.begin();
    for (Winner& winner : mWinners)
    {
        while (busIt != buses.end() && busIt->first < winner.bus)
            ++busIt;
        winner.target = busIt != buses.end() && busIt->first == winner.bus ? busIt->second.Get() : nullptr;
    }
    mWinnerBusVersion = busListVersion;
    mbWinnerBusesFound = true;
}

void SnapshotMix::Update(std::map<Symbol, Ptr<Bus>>& buses, uint64_t busListVersion)
{
    if (!mbDirty)
        return;
    mbDirty = false;
    CollectWinners();
    if (!mbWinnerBusesFound || mWinnerBusVersion != busListVersion)
        FindWinnerBuses(buses, busListVersion);

    for (const Winner& winner : mWinners)
    {
        if (winner.entry == nullptr || winner.target == nullptr)
            continue;
        Bus& bus = *winner.target;
        if (bus.mAppliedSnapshotId == winner.entry->id)
            continue;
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
