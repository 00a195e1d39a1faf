#pragma once

// The lengths of the waves of the sound banks, as the sound system reports them: the voice wave of
// a line ("<id>.wav") and a named wave. The sound system fills the slots when it starts; until then
// every length is 0 (unknown).

#include <cstdint>

#include "core/text/Symbol.h"

using VoiceWaveLengthQuery = float (*)(uint32_t id);
using WaveLengthQuery = float (*)(Symbol name);

void SetSoundWaveLengthQueries(VoiceWaveLengthQuery voice, WaveLengthQuery wave);
float GetVoiceWaveLength(uint32_t id);
float GetWaveLength(Symbol name);
