#pragma once

// Building, announcing, releasing and re-acquiring the audio thread's buses: Studio buses in
// event-system mode, the low-level bus tree otherwise.

#include "core/object/Ptr.h"
#include "core/text/Symbol.h"

#include <cstdint>

namespace SoundBusSystem
{
class BusDescription;
}

namespace SoundSystemInternal
{
namespace AudioThread
{

class State;
class Bus;
class LowLevelBus;

// Description trees are cut below this depth.
inline constexpr int32_t kMaxBusTreeDepth = 32;
inline constexpr uint64_t kCreateBusPayloadSize = 56;

// Creates the buses of the mode and posts one CreateBus reply per bus, in map order.
void SetUpBuses(State& state);
void CreateStudioBuses(State& state);
void ReacquireStudioBuses(State& state);
void ReleaseStudioBusHandles(State& state);
void DestroyBuses(State& state);

void CreateLowLevelBuses(State& state);
// The map's bus for the name: a new one, or the one that already held the name (the new bus then
// lives only as its parent's child). Null when FMOD gave no group.
Ptr<LowLevelBus> CreateLowLevelBus(State& state, LowLevelBus* parent, const char* name,
                                   const SoundBusSystem::BusDescription& description, int32_t kind, int32_t depth = 0);
Ptr<LowLevelBus> FindOrCreateLowLevelBus(State& state, const char* name, int32_t kind);
void ReleaseLowLevelBuses(State& state);
void RebuildLowLevelBuses(State& state);

// Around a temporary shutdown.
void ReleaseBusesForShutdown(State& state);
void ReacquireBusesAfterRestart(State& state);

// Lists the bus map's buses, in map order, for the pass's walk.
void ListBusesForPass(State& state);

// The bus of a user control, or null.
Bus* GetUserControlBus(State& state, int32_t control);

} // namespace AudioThread
} // namespace SoundSystemInternal
