#include "animation/MixerRouting.h"

#include <memory>

#include "animation/Animation.h"
#include "animation/AnimationMixerBase.h"
#include "animation/MixerValueTypes.h"
#include "animation/SkeletonPoseCompoundValue.h"

namespace
{
// The kind of a single bone's value, gathered into the whole-pose value.
constexpr int32_t kRoutedBoneValueKind = 3;
} // namespace

AnimationMixerBase* FindOrAddMixer(Animation& mix, const AnimationValueInterfaceBase& value, int32_t kind,
                                   uint32_t mixerFlags)
{
    MetaClassDescription* type = value.GetValueClassDescription();
    if (AnimationValueInterfaceBase* found = mix.FindValue(value.mName, type, kind, 0))
        return found->AsMixerBase();
    AnimationMixerBase* mixer = CreateAnimationMixer(type);
    if (mixer == nullptr)
        return nullptr;
    mixer->mName = value.mName;
    mixer->mFlags.Set((value.mFlags.mFlags & ~static_cast<uint32_t>(eAnimValue_OwnedByHolder)) | mixerFlags);
    mix.mValues.Push(Ptr<AnimationValueInterfaceBase>(mixer));
    return mixer;
}

void RouteValuesIntoMixers(Animation& mix, Animation& source, PlaybackController* controller,
                           const MixerRoutingFlags& flags)
{
    SkeletonPoseCompoundValue* compound = nullptr;
    for (int32_t i = 0; i < source.mValues.GetSize(); ++i)
    {
        AnimationValueInterfaceBase* value = source.mValues[i].Get();
        if (value == nullptr)
            continue;
        if (value->GetValueKind() == kRoutedBoneValueKind)
        {
            if (compound == nullptr && (compound = SkeletonPoseCompoundValue::Create(Symbol("SkeletonPose"), value)))
                compound->mFlags.Set(flags.poseCompoundFlags);
            if (compound != nullptr)
                compound->AddEntry(value, 1.0f);
            continue;
        }
        if (AnimationMixerBase* mixer = FindOrAddMixer(mix, *value, value->GetValueKind(), flags.mixerFlags))
            mixer->AddValue(controller, std::unique_ptr<AnimationValueInterfaceBase>(value), HandleBase(), nullptr);
    }
    if (compound == nullptr)
        return;
    if (AnimationMixerBase* mixer =
            FindOrAddMixer(mix, *compound, SkeletonPoseCompoundValue::kValueKind, flags.mixerFlags))
        mixer->AddValue(controller, std::unique_ptr<AnimationValueInterfaceBase>(compound), HandleBase(), nullptr);
    else
        delete compound;
}
