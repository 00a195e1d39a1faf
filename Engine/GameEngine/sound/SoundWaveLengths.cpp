#include "sound/SoundWaveLengths.h"

#include "core/object/HookSlot.h"

namespace
{
HookSlot<VoiceWaveLengthQuery> gVoiceWaveLength;
HookSlot<WaveLengthQuery> gWaveLength;
} // namespace

void SetSoundWaveLengthQueries(VoiceWaveLengthQuery voice, WaveLengthQuery wave)
{
    gVoiceWaveLength.Set(voice);
    gWaveLength.Set(wave);
}

float GetVoiceWaveLength(uint32_t id)
{
    const VoiceWaveLengthQuery query = gVoiceWaveLength.Get();
    return query != nullptr ? query(id) : 0.0f;
}

float GetWaveLength(Symbol name)
{
    const WaveLengthQuery query = gWaveLength.Get();
    return query != nullptr ? query(name) : 0.0f;
}
