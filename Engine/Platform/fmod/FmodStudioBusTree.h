#pragma once

// The Studio buses' mixer tree. A bus's channel group sits in the group of the bus above it by path
// ("bus:/Music" below the master bus "bus:/", "bus:/SFX/Steps" below "bus:/SFX" when a bank lists
// it, else below the master bus), so that a bus's fader, mute and pause reach every bus below it.
// A bus has its group while it is locked or while a bus below it has one. Callers hold ObjectLock().

#include "fmod/FmodTypes.h"

namespace fmodstandin
{

struct StudioSystemState;
struct StudioBusState;

// The bus's fader, pause and mute reach its channel group while it has one.
void ApplyStudioBusToGroup(StudioBusState& bus);
// Gives the bus its group (and the buses above it theirs), in the group of the bus above; groups of
// buses below it that were made while it had none (its bank came later) move into it.
FMOD_RESULT AcquireStudioBusGroup(StudioSystemState& studio, StudioBusState& bus);
// Releases the bus's group when it is neither locked nor needed by a bus below, then the same for
// the buses above it.
void ReleaseUnneededStudioBusGroups(StudioSystemState& studio, StudioBusState& bus);
// Releases the bus's group whatever holds it (the bus goes); groups below move to the master group.
void ReleaseStudioBusGroup(StudioBusState& bus);

} // namespace fmodstandin
