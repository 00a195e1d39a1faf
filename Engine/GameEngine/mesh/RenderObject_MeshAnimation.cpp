// The animated texture values of a mesh render object: values of the texture kinds (17 to 31) are
// routed into channel mixers of one entry per animated texture parameter, and published each frame
// as keys "<parameter> - <channel>" of the agent's runtime property set.

#include "animation/Animation.h"
#include "animation/AnimationMixerBase.h"
#include "animation/AnimationValueInterfaceBase.h"
#include "animation/MixerValueTypes.h"
#include "mesh/RenderObject_Mesh.h"
#include "mesh/RenderObject_MeshAnimationChannels.h"
#include "meta/ComputedValue.h"
#include "properties/PropertySet.h"
#include "render/QXTexture.h"
#include "render/materials/QXMaterialData.h"
#include "scene/agent/Agent.h"

namespace MeshAnimationDetail
{

const float* UnitWeights()
{
    return Animation::sUnitWeights.data();
}

// The key of one channel of an entry: the parameter's symbol continued with " - " and the suffix.
Symbol ChannelKey(const MeshLegacyTextureAnimatedValues& entry, const char* suffix)
{
    Symbol key = entry.mParameterName;
    key.Concat(" - ");
    key.Concat(suffix);
    return key;
}

// The texture of the instance's compiled material (in its variant) that an animated value names:
// by its texture name, with or without the extension. Null without a compiled material.
const QXMaterialTexture* FindAnimatedTexture(const QXMaterialInstance& instance, Symbol valueName)
{
    const QXMaterialCompiledData* variant = instance.GetCompiledVariant();
    if (variant == nullptr)
        return nullptr;
    for (int32_t i = 0; i < variant->mTextures.GetSize(); ++i)
    {
        const QXMaterialTexture& texture = variant->mTextures[i];
        if (!texture.mName.IsEmpty() &&
            (texture.mTextureName == valueName || texture.mTextureNameWithoutExtension == valueName))
            return &texture;
    }
    return instance.mpMaterialData->FindTexture(valueName, instance.mVariant);
}

int32_t FindEntry(const DCArray<MeshLegacyTextureAnimatedValues>& entries, Symbol valueName)
{
    for (int32_t i = 0; i < entries.GetSize(); ++i)
        if (entries[i].mValueName == valueName)
            return i;
    return -1;
}
} // namespace MeshAnimationDetail

int32_t MeshTextureChannelSlotForKind(int32_t kind)
{
    for (const MeshTextureChannel& channel : kMeshTextureChannels)
        if (channel.mValueKind == kind)
            return channel.mSlot;
    return -1;
}

bool RenderObject_Mesh::AddAnimationValues(PlaybackController* pController, Ptr<AnimationValueInterfaceBase>& value)
{
    AnimationValueInterfaceBase* pValue = value.Get();
    value = Ptr<AnimationValueInterfaceBase>();
    if (pValue == nullptr || pValue->mName.IsEmpty())
        return false;
    Update();
    // A value of a kind without a channel is refused before an entry is made: the object stays
    // unchanged.
    const int32_t slot = MeshTextureChannelSlotForKind(pValue->GetValueKind());
    if (slot < 0)
        return false;
    // An entry is made for a value the first time it names a texture of one of the materials.
    int32_t index = MeshAnimationDetail::FindEntry(mLegacyTextureAnimatedValues, pValue->mName);
    if (index < 0)
    {
        const QXMaterialTexture* match = nullptr;
        for (int32_t i = 0; i < mMaterialInstances.GetSize() && match == nullptr; ++i)
            match = MeshAnimationDetail::FindAnimatedTexture(mMaterialInstances[i], pValue->mName);
        if (match == nullptr)
            return false;
        // A full array grows by its capacity, at least 4.
        DCArray<MeshLegacyTextureAnimatedValues>& entries = mLegacyTextureAnimatedValues;
        MeshLegacyTextureAnimatedValues* entry = entries.AddDefault();
        if (entry == nullptr)
            return false;
        entry->mValueName = pValue->mName;
        entry->mParameterName = match->mName;
        index = entries.GetSize() - 1;
    }
    AnimationMixerBase*& mixer = mLegacyTextureAnimatedValues[index].mMixers[slot];
    if (mixer == nullptr)
    {
        mixer = CreateAnimationMixer(pValue->GetValueClassDescription());
        if (mixer == nullptr)
            return false;
        mixer->mName = pValue->mName;
    }
    AnimationValueInterfaceBase* holder = pValue;
    mixer->AddValueInfo(pController, holder, Handle<TransitionMap>(), MeshAnimationDetail::UnitWeights());
    return true;
}

bool RenderObject_Mesh::AddVertexAnimationValues(PlaybackController*, AnimationMixerBase** ppMixer)
{
    if (ppMixer != nullptr)
        *ppMixer = nullptr;
    return false;
}

void RenderObject_Mesh::SetAnimatedValuesContext(PlaybackController* pController)
{
    for (int32_t i = 0; i < mLegacyTextureAnimatedValues.GetSize(); ++i)
        for (AnimationMixerBase* mixer : mLegacyTextureAnimatedValues[i].mMixers)
            if (mixer != nullptr)
                mixer->RemoveValuesOfController(pController);
    for (int32_t m = 0; m < mMeshInstanceList.GetSize(); ++m)
    {
        DCArray<MeshVertexAnimationInstance>& animations = mMeshInstanceList[m].mVertexAnimationInstances;
        for (int32_t v = 0; v < animations.GetSize(); ++v)
            for (AnimationMixerBase* mixer : {animations[v].mpMixer0, animations[v].mpMixer1})
                if (mixer != nullptr)
                    mixer->RemoveValuesOfController(pController);
    }
}

void RenderObject_Mesh::WriteAnimatedTextureValues()
{
    PropertySet* runtime = mpAgent ? mpAgent->GetRuntimeProps() : nullptr;
    if (runtime == nullptr)
        return;
    for (int32_t i = 0; i < mLegacyTextureAnimatedValues.GetSize(); ++i)
    {
        MeshLegacyTextureAnimatedValues& entry = mLegacyTextureAnimatedValues[i];
        for (const MeshTextureChannel& channel : kMeshTextureChannels)
        {
            AnimationMixerBase* mixer = entry.mMixers[channel.mSlot];
            if (mixer == nullptr || channel.mSlot >= MeshLegacyTextureAnimatedValues::kChannelCount)
                continue;
            ComputedValue<float> sample(0.0f, 0.0f);
            sample.mAdditiveValue = 0.0f;
            mixer->ComputeValue(&sample, nullptr, 0.0f, MeshAnimationDetail::UnitWeights());
            float& stored = entry.mChannels[channel.mSlot];
            stored = stored + (sample.mValue - stored) * sample.mContribution + sample.mAdditiveValue;
            runtime->SetKeyValue(MeshAnimationDetail::ChannelKey(entry, channel.mpSuffix), stored);
        }
        if (AnimationMixerBase* mixer = entry.mMixers[MeshLegacyTextureAnimatedValues::kTextureNameSlot])
        {
            ComputedValue<String> sample(String(), 0.0f);
            mixer->ComputeValue(&sample, nullptr, 0.0f, MeshAnimationDetail::UnitWeights());
            if (sample.mContribution >= 0.5f && !sample.mValue.empty())
                runtime->SetKeyValue(MeshAnimationDetail::ChannelKey(entry, "Texture"),
                                     Handle<QXTexture>::HandleFromName(Symbol(sample.mValue)));
        }
        if (AnimationMixerBase* mixer = entry.mMixers[MeshLegacyTextureAnimatedValues::kVisibilitySlot])
        {
            ComputedValue<bool> sample(false, 0.0f);
            mixer->ComputeValue(&sample, nullptr, 0.0f, MeshAnimationDetail::UnitWeights());
            if (sample.mContribution >= 0.5f)
                entry.mVisible = sample.mValue ? 1 : 0;
            runtime->SetKeyValue(MeshAnimationDetail::ChannelKey(entry, "Visible"), entry.mVisible != 0);
        }
    }
}
