#include "sound/AudioSnapshotMix.h"

#include "sound/AudioBus.h"

#include <vector>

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

void SnapshotMix::Update(std::map<Symbol, Ptr<Bus>>& buses)
{
    if (!mbDirty)
        return;
    mbDirty = false;

    struct Winner
    {
        float level;
        const SnapshotEntry* entry;
    };
    std::map<Symbol, Winner> winners;
    std::vector<int32_t> erase;
    std::vector<int32_t> clearNew;
    for (const auto& [id, entry] : mEntries)
    {
        if (entry.removed || !entry.definition)
        {
            erase.push_back(id);
            continue;
        }
        if (entry.isNew)
            clearNew.push_back(id);
        for (const auto& [bus, level] : entry.definition->mLevels)
        {
            const float candidate = level * entry.intensity;
            auto found = winners.find(bus);
            if (found == winners.end() || candidate < found->second.level)
                winners[bus] = Winner{candidate, &entry};
        }
    }

    for (const auto& [name, winner] : winners)
    {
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

    for (auto& [name, bus] : buses)
    {
        auto applied = mEntries.find(bus->mAppliedSnapshotId);
        if (applied == mEntries.end() || !applied->second.removed)
            continue;
        bus->FadeSnapshotLevel(0.0f, applied->second.definition ? applied->second.definition->mFadeTime : 0.0f);
        bus->mAppliedSnapshotId = -1;
    }

    for (int32_t id : erase)
        mEntries.erase(id);
    for (int32_t id : clearNew)
        if (auto it = mEntries.find(id); it != mEntries.end())
            it->second.isNew = false;
}

} // namespace AudioThread
} // namespace SoundSystemInternal
