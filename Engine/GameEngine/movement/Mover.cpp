// The mover's controllers and mixers: what the animation manager routes to it and what leaves it
// when a controller stops.

#include "movement/Mover.h"

#include "animation/Animation.h"
#include "animation/AnimationMixerBase.h"
#include "animation/AnimationValueInterfaceBase.h"
#include "animation/MixerValueTypes.h"
#include "core/math/Transform.h"
#include "core/object/FunctionBase.h"
#include "meta/ComputedValue.h"
#include "meta/MetaClassDescription.h"
#include "movement/AgentObjDataWalk.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"

#include <algorithm>

Mover::~Mover()
{
    for (const Ptr<PlaybackController>& controller : mControllers)
        controller->GetStoppedCallbacks().RemoveCallbacksOfObject(this);
    for (AnimationMixerBase*& mixer : mpMixers)
    {
        delete mixer;
        mixer = nullptr;
    }
    mControllers.clear();
}

bool Mover::AddController(PlaybackController* controller)
{
    if (controller != nullptr && mControllers.insert(Ptr<PlaybackController>(controller)).second)
    {
        auto* delegate = NewMethodDelegate<Mover, PlaybackController*>(this, &Mover::RemoveController);
        if (delegate != nullptr && !controller->GetStoppedCallbacks().AddCallback(delegate))
            delete delegate;
    }
    mFlags.Set(eMover_Changed);
    return true;
}

bool Mover::AddAnimationValue(PlaybackController* controller, AnimationValueInterfaceBase* value)
{
    MetaClassDescription* transformType = GetMetaClassDescription<Transform>();
    if (value == nullptr || value->GetValueClassDescription() != transformType)
        return false;
    const int32_t index =
        value->mFlags.Test(kAbsoluteValueFlag) ? kAbsoluteMixer : (value->mFlags.Test(kSecondMixerValueFlag) ? 1 : 0);
    AnimationMixerBase*& mixer = mpMixers[index];
    if (mixer == nullptr)
        mixer = CreateAnimationMixer(transformType);
    if (mixer == nullptr)
        return false;
    AnimationValueInterfaceBase* holder = value;
    return mixer->AddValueInfo(controller, holder, Handle<TransitionMap>(), Animation::sUnitWeights.data()) != nullptr;
}

void Mover::RemoveController(PlaybackController* controller)
{
    if (controller == nullptr)
        return;
    // Hold the controller while its entries go: the set may hold the last reference.
    Ptr<PlaybackController> keep(controller);
    mControllers.erase(keep);
    for (AnimationMixerBase* mixer : mpMixers)
        if (mixer != nullptr)
            mixer->RemoveValuesOfController(controller);
    MethodOptimizedImpl<Mover, PlaybackController*> pattern(this, &Mover::RemoveController);
    controller->GetStoppedCallbacks().RemoveCallback(&pattern);
}

void Mover::Update(float /*seconds*/)
{
    AnimationMixerBase* mixer = mpMixers[kAbsoluteMixer];
    Node* node = mpAgent != nullptr ? mpAgent->GetNode() : nullptr;
    if (mixer == nullptr || node == nullptr)
        return;
    ComputedValue<Transform> output;
    mixer->ComputeValue(&output, nullptr, 0.0f, Animation::sUnitWeights.data());
    const float rotWeight = std::min(output.mRotContribution, 1.0f);
    const float transWeight = std::min(output.mTransContribution, 1.0f);
    if (!(rotWeight > 0.0f) && !(transWeight > 0.0f))
        return;
    Transform& local = node->mLocalXform;
    if (rotWeight > 0.0f)
    {
        Quaternion blended = output.mValue.mRot;
        if (rotWeight < 1.0f)
            Slerp(blended, local.mRot, output.mValue.mRot, rotWeight);
        local.mRot = blended;
    }
    if (transWeight > 0.0f)
        local.mTrans = local.mTrans + (output.mValue.mTrans - local.mTrans) * transWeight;
    node->Invalidate(nullptr, false);
    // The mover put the node there: that is where it has taken its agent.
    mPlacement = local;
}

const Transform& Mover::CurrentPlacement(const Node& ownNode) const
{
    return mFlags.Test(eMover_Changed) ? ownNode.mLocalXform : mPlacement;
}

void Mover::UpdateAll(float seconds)
{
    ForEachAgentObjData<Mover>([seconds](Mover& mover) { mover.Update(seconds); });
}

AnimationMixerBase* Mover::GetMixer(int32_t index) const
{
    return index >= 0 && index < kMixerCount ? mpMixers[index] : nullptr;
}
