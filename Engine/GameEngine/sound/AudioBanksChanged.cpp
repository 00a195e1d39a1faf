#include "sound/AudioBanksChanged.h"

#include "sound/AudioBusSetUp.h"
#include "sound/AudioThreadState.h"

namespace SoundSystemInternal
{
namespace AudioThread
{

void RebuildAfterBanksChanged(State& state)
{
    EnumerateStudioObjects(state);
    if (state.mbEventSystemMode)
        ReacquireStudioBuses(state);
}

bool IsChannelKeyCatalogued(const State& state, EventChannelKind kind, Symbol key)
{
    // Snapshot GUIDs are catalogued as snapshots, never as buses: that is where a snapshot is looked for.
    if (kind == EventChannelKind::Snapshot)
        return state.mSnapshotCatalogue.count(key) != 0;
    return FindEventGuid(state, key) != nullptr;
}

} // namespace AudioThread
} // namespace SoundSystemInternal
