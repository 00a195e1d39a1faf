#pragma once

// The bus-parameter step of the main-thread sound frame: the bus values that property keys drive
// (volume, reverb wet level, low-pass and high-pass amounts), sent as "ChangeBusParameter" once per
// frame for each value that changed.

#include "sound/SoundSystem.h"

#include <cstdint>

class SoundCommandPosting;

// "ChangeBusParameter": bus key, parameter at 8 (1 volume, 2 reverb wet level, 3 low-pass, 4
// high-pass), value at 12.
inline constexpr uint64_t kChangeBusParameterPayloadSize = 16;

// Frame step 14 (nothing in event mode): for every bus in key order, each dirty value in the order
// volume, reverb wet level, low-pass, high-pass, with its latest value; a value sent leaves the
// dirty set. A message the command buffer refuses keeps its bit and those after it for a later
// frame.
void FlushSoundBusParameters(SoundSystem::Implementation& impl, SoundCommandPosting& posting);
