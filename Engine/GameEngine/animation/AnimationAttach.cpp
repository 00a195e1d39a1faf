#include "animation/AnimationAttach.h"

#include <memory>

#include "animation/Animation.h"
#include "animation/ChoreAttachRequest.h"
#include "animation/KeyframedValueInstantiations.h"
#include "animation/SkeletonPoseCompoundValue.h"
#include "core/object/Ptr.h"
#include "meta/MetaClassDescription.h"
#include "playback/PlaybackController.h"

// What the walk creates is owned by whoever takes it, as every value a mixer contribution holds.
static_assert(kAttachValueCreated == eAnimValue_OwnedByHolder);

namespace
{

const Symbol& PoseCompoundName()
{
    static const Symbol sName("SkeletonPose");
    return sName;
}

const Symbol& RootPoseName()
{
    static const Symbol sName("root");
    return sName;
}

// Offers a value the operation made: destroyed when refused.
void OfferCreated(ChoreAttachRequest& request, AnimationValueInterfaceBase* value)
{
    if (value != nullptr && !request.ApplyResources(*value, true))
        delete value;
}

bool TakesPart(const AnimationValueInterfaceBase& value, const ChoreAttachRequest& request, uint32_t controllerFlags)
{
    if ((controllerFlags & ChoreAttachRequest::kControllerSkipsConstants) && value.IsConstant())
        return false;
    if ((request.GetChoreResourceFlags() & ChoreAttachRequest::kChoreSkipsPlacement) &&
        (value.GetValueKind() == eAttachKind_Mover || value.mFlags.Test(kAttachValueMovesAgent)))
        return false;
    return true;
}

// A location track whose attachment agents the chore renames: a copy with the new names when any
// name changes (null when none does or no copy can be made).
AnimationValueInterfaceBase* RenamedLocationTrack(AnimationValueInterfaceBase& value, const ChoreAttachRequest& request)
{
    auto& track = static_cast<KeyframedValue<LocationInfo>&>(value);
    bool renamed = false;
    for (int32_t i = 0; i < track.mSamples.GetSize() && !renamed; ++i)
    {
        const String& agent = track.mSamples[i].mValue.mAttachmentAgent;
        renamed = request.RemapAgentName(agent) != agent;
    }
    if (!renamed)
        return nullptr;
    KeyframedValue<LocationInfo>* copy = track.Clone();
    if (copy == nullptr)
        return nullptr;
    copy->mFlags.Set(kAttachValueCreated);
    for (int32_t i = 0; i < copy->mSamples.GetSize(); ++i)
    {
        String& agent = copy->mSamples[i].mValue.mAttachmentAgent;
        agent = request.RemapAgentName(agent);
    }
    return copy;
}

} // namespace

void AttachAnimationToController(Animation& animation, ChoreAttachRequest& request)
{
    // Held for the whole walk: an offer may run callbacks that let go of the controller.
    const Ptr<PlaybackController> controller(request.GetController());
    const uint32_t controllerFlags = controller ? controller->mFlags.mFlags : 0;
    if (HandleObjectInfo* record = animation.GetHandleObjectInfo(); record != nullptr && controller)
        controller->AddResourceLock(record);
    MetaClassDescription* locationTrack = GetMetaClassDescription<KeyframedValue<LocationInfo>>();
    SkeletonPoseCompoundValue* compound = nullptr;
    for (int32_t i = 0; i < animation.mValues.GetSize(); ++i)
    {
        AnimationValueInterfaceBase* value = animation.mValues[i].Get();
        if (value == nullptr || !TakesPart(*value, request, controllerFlags))
            continue;
        if (value->GetValueKind() == eAttachKind_SkeletonPose && value->AsMixerBase() == nullptr)
        {
            // Named, kind 8, created (owned by its holder) and with this first value's pose bits.
            if (compound == nullptr)
                compound = SkeletonPoseCompoundValue::Create(PoseCompoundName(), value);
            // A value the compound refuses is simply left out of it.
            if (compound != nullptr)
                compound->AddEntry(value, 1.0f);
            if (value->mName == RootPoseName())
            {
                // Values that cannot be cloned (packed tracks, constants) get no root copy.
                if (AnimationValueInterfaceBase* root = value->Clone())
                {
                    root->SetMixFlags(eAttachKind_RootPose);
                    root->mFlags.Set(kAttachValueCreated);
                    OfferCreated(request, root);
                }
            }
            continue;
        }
        if (value->mFlags.Test(kAttachValueMovesAgent) && value->GetMetaClassDescription() == locationTrack)
        {
            if (AnimationValueInterfaceBase* renamed = RenamedLocationTrack(*value, request))
            {
                OfferCreated(request, renamed);
                continue;
            }
        }
        request.ApplyResources(*value, false);
    }
    OfferCreated(request, compound);
}

int32_t AnimationAttachToController(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj != nullptr && pUserData != nullptr)
        AttachAnimationToController(*static_cast<Animation*>(pObj), *static_cast<ChoreAttachRequest*>(pUserData));
    return eMetaOp_Succeed;
}
