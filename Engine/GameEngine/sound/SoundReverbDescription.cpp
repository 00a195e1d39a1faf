// Descriptions of SoundReverbDefinition ("reverb": the switch, then the thirteen floats in member
// order, none in a block; naming a reverb changes nothing in it) and of SoundReverbPreset (its
// number alone, no files of its own).

#include <cstddef>

#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "sound/SoundDescriptionSupport.h"
#include "sound/SoundReverbDefinition.h"

namespace
{
void DescribeSoundReverbDefinition(MetaClassDescription* d)
{
    using Reverb = SoundReverbDefinition;
    static MetaMemberDescription sMembers[14];
    static MetaOperationDescription sOperations[1];
    BeginDescription<Reverb>(d, "SoundReverbDefinition");
    d->mpExt = "reverb";
    AddMemberRows(
        d, sMembers,
        {
            {"mbEnabled", offsetof(Reverb, mbEnabled), &GetMetaClassDescription<bool>},
            {"mfRoomEffectLevel", offsetof(Reverb, mfRoomEffectLevel), &GetMetaClassDescription<float>},
            {"mfRoomEffectLevelHighFrequency", offsetof(Reverb, mfRoomEffectLevelHighFrequency),
             &GetMetaClassDescription<float>},
            {"mfRoomEffectLevelLowFrequency", offsetof(Reverb, mfRoomEffectLevelLowFrequency),
             &GetMetaClassDescription<float>},
            {"mfDecayTime", offsetof(Reverb, mfDecayTime), &GetMetaClassDescription<float>},
            {"mfDecayHighFrequencyRatio", offsetof(Reverb, mfDecayHighFrequencyRatio), &GetMetaClassDescription<float>},
            {"mfReflections", offsetof(Reverb, mfReflections), &GetMetaClassDescription<float>},
            {"mfReflectionsDelay", offsetof(Reverb, mfReflectionsDelay), &GetMetaClassDescription<float>},
            {"mfReverb", offsetof(Reverb, mfReverb), &GetMetaClassDescription<float>},
            {"mfReverbDelay", offsetof(Reverb, mfReverbDelay), &GetMetaClassDescription<float>},
            {"mfHighFrequencyReference", offsetof(Reverb, mfHighFrequencyReference), &GetMetaClassDescription<float>},
            {"mfLowFrequencyReference", offsetof(Reverb, mfLowFrequencyReference), &GetMetaClassDescription<float>},
            {"mfDiffusion", offsetof(Reverb, mfDiffusion), &GetMetaClassDescription<float>},
            {"mfDensity", offsetof(Reverb, mfDensity), &GetMetaClassDescription<float>},
        });
    AddOperationRows(d, sOperations, {{eMetaOpId_SetObjectName, &SoundOperationSucceeds, nullptr}});
}

void DescribeSoundReverbPreset(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[1];
    BeginDescription<SoundReverbPreset>(d, "SoundReverbPreset");
    AddMemberRows(d, sMembers, {{"mPreset", offsetof(SoundReverbPreset, mPreset), &GetMetaClassDescription<int32_t>}});
}
} // namespace

META_DESCRIPTION_GETTER(SoundReverbDefinition, &DescribeSoundReverbDefinition)
META_DESCRIPTION_GETTER(SoundReverbPreset, &DescribeSoundReverbPreset)
