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
        for (const auto& [bus, level] : entry.definition->mLevels)
        {
            const float candidate = level * entry.intensity;
            auto found = std::lower_bound(mWinners.begin(), mWinners.end(), bus,
                                          [](const Winner& w, Symbol name) { return w.bus < name; });
            if (found == mWinners.end() || found->bus != bus)
                mWinners.insert(found, Winner{bus, candidate, &entry});
            else if (candidate < found->level)
                *found = Winner{bus, candidate, &entry};
        }
    }
}

void SnapshotMix::Update(std::map<Symbol, Ptr<Bus>>& buses)
{
    if (!mbDirty)
        return;
    mbDirty = false;
    CollectWinners();

    for (const Winner& winner : mWinners)
    {
        const Symbol& name = winner.bus;
        auto busIt = buses.find(name);
        if (busIt == buses.end() || busIt->second->mAppliedSnapshotId == winner.entry->id)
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
