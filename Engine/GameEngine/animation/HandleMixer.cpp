#include "animation/HandleMixer.h"

#include "animation/MixerBlend.h"

void BlendHandleMixer(AnimationMixerBase& mixer, void* pOutput, const float* pContribution)
{
    if (mixer.mFlags.Test(eMixer_Dirty))
        mixer.SortValues();
    MixerActiveEntries<HandleBase> entries(mixer);
    const float incoming = pContribution != nullptr ? *pContribution : 1.0f;
    auto& out = *static_cast<ComputedValue<HandleBase>*>(pOutput);
    BlendMixerEntries(out, entries, mixer.mActiveValues.mCount, incoming, mixer.mFlags.mFlags,
                      mixer.mMinAdditivePriority);
}
