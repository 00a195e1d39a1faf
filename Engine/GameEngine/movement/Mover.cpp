// The mover's controllers and mixers: what the animation manager routes to it and what leaves it
// when a controller stops.

#include "movement/Mover.h"

#include "animation/Animation.h"
#include "animation/AnimationMixerBase.h"
#include "animation/AnimationValueInterfaceBase.h"
#include "animation/MixerValueTypes.h"
#include "core/math/Transform.h"
#include "core/object/FunctionBase.h"
#include "meta/MetaClassDescription.h"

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
    AnimationMixerBase*& mixer = mpMixers[value->mFlags.Test(kSecondMixerValueFlag) ? 1 : 0];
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

AnimationMixerBase* Mover::GetMixer(int32_t index) const
{
    return index >= 0 && index < kMixerCount ? mpMixers[index] : nullptr;
}
