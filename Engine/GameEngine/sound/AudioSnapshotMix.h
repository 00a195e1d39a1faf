#pragma once

// The low-level snapshot mix: snapshots started on the audio thread lower bus levels (in decibels,
// scaled by their intensity); per bus the lowest level of the active snapshots wins and the bus
// fades to it over the winner's fade time.

#include "core/object/Ptr.h"
#include "core/text/Symbol.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace SoundSystemInternal
{
namespace AudioThread
{

class Bus;

// What one snapshot does: a level per bus name, and the time it takes to fade in or out.
struct SnapshotDefinition
{
    std::atomic<int32_t> mRefCount{0};
    std::map<Symbol, float> mLevels;
    float mFadeTime = 0.0f;
};
void PtrModifyRefCount(SnapshotDefinition* definition, int delta);

struct SnapshotEntry
{
    int32_t id = 0;
    Ptr<SnapshotDefinition> definition;
    // The definition's levels as the snapshot started, in bus-name order, each with its bus's place
    // among the names of every snapshot's levels (the mix's slots): the mix reads them every time it
    // changes, without walking the definition's tree or searching for a bus.
    std::vector<std::pair<Symbol, float>> levels;
    std::vector<uint32_t> slots;
    float intensity = 1.0f;
    bool removed = false;
    bool isNew = true;
};

class SnapshotMix
{
public:
    int32_t StartSnapshot(const Ptr<SnapshotDefinition>& definition, float intensity);
    void ReleaseSnapshot(int32_t id);
    void SetSnapshotIntensity(int32_t id, float intensity);
    // Recomputes the mix over the buses when something changed since the last time. `busListVersion`
    // changes whenever a bus joins or leaves the map: the mix keeps each winner's bus between passes
    // and looks them up in the map again only then (or when a snapshot started).
    void Update(std::map<Symbol, Ptr<Bus>>& buses, uint64_t busListVersion);

    const std::map<int32_t, SnapshotEntry>& GetEntries() const { return mEntries; }
    bool IsDirty() const { return mbDirty; }

private:
    // The lowest level a bus got, and from which snapshot; the bus of that name (null: none has it).
    struct Winner
    {
        Symbol bus;
        float level;
        const SnapshotEntry* entry;
        Bus* target;
    };
    void PlaceLevels();
    void CollectWinners();
    void FindWinnerBuses(std::map<Symbol, Ptr<Bus>>& buses, uint64_t busListVersion);

    std::map<int32_t, SnapshotEntry> mEntries;
    int32_t mNextId = 0;
    bool mbDirty = false;
    // Set when a snapshot starts: the slots are placed again before the next mix.
    bool mbSlotsStale = false;
    // One winner slot per bus name of the entries' levels, sorted by name; a slot without an entry
    // has no winner. Kept between passes so that a pass allocates nothing.
    std::vector<Winner> mWinners;
    // The bus list version the winners' buses were found in; unset when the slots were placed again.
    uint64_t mWinnerBusVersion = 0;
    bool mbWinnerBusesFound = false;
    std::vector<int32_t> mErase;
    std::vector<int32_t> mClearNew;
};

} // namespace AudioThread
} // namespace SoundSystemInternal
