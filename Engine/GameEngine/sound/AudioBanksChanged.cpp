#include "sound/AudioBanksChanged.h"

#include "sound/AudioBusSetUp.h"
#include "sound/AudioEventChannel.h"
#include "sound/AudioThreadState.h"

namespace SoundSystemInternal
{
namespace AudioThread
{

namespace
{
// The catalogue kind of an event-like channel; false for the other kinds.
bool EventKindOf(ChannelKind kind, EventChannelKind& out)
{
    switch (kind)
    {
    case ChannelKind::Event: out = EventChannelKind::Event; return true;
    case ChannelKind::Snapshot: out = EventChannelKind::Snapshot; return true;
    case ChannelKind::Dialog: out = EventChannelKind::Dialog; return true;
    default: return false;
    }
}

void MarkChannelsWithoutEvent(State& state, const ChannelTable& channels)
{
    for (const auto& [audioId, channel] : channels)
    {
        EventChannelKind kind;
        if (channel && EventKindOf(channel->GetKind(), kind) && !IsChannelKeyCatalogued(state, kind, channel->GetKey()))
            static_cast<EventChannel&>(*channel).MarkEventMissing();
    }
}
} // namespace

void RebuildAfterBanksChanged(State& state)
{
    EnumerateStudioObjects(state);
    if (state.mbEventSystemMode)
        ReacquireStudioBuses(state);
    MarkChannelsWithoutEvent(state, state.mChannels);
    MarkChannelsWithoutEvent(state, state.mChannelsAddedMeanwhile);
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
