#pragma once

// What the audio thread does once the set of loaded banks changed: the Studio catalogues are built
// again, the Studio buses taken again from them, and every event-like channel is judged by whether
// its key is still catalogued (a channel whose event went is marked event-missing).

#include "core/text/Symbol.h"

#include <cstdint>

namespace SoundSystemInternal
{
namespace AudioThread
{

class State;

// The kinds of "PlaySoundEventData".
enum class EventChannelKind : int32_t
{
    Event = 0,
    Snapshot = 1,
    Dialog = 2,
};

// Rebuilds the catalogues and, when the master banks loaded, re-acquires the Studio buses.
void RebuildAfterBanksChanged(State& state);

// Whether a channel of that kind still finds its key: events and dialog lines in the event
// catalogues, snapshots in the snapshot catalogue.
bool IsChannelKeyCatalogued(const State& state, EventChannelKind kind, Symbol key);

} // namespace AudioThread
} // namespace SoundSystemInternal
