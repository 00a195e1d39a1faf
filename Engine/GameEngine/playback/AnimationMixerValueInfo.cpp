#include "playback/AnimationMixerValueInfo.h"

#include "playback/PlaybackController.h"
#include "resources/HandleObjectInfo.h"

namespace
{
AnimationMixerValueInfo::MarkMixerDirtyHook sMarkMixerDirtyHook = nullptr;
} // namespace

void AnimationMixerValueInfo::SetMarkMixerDirtyHook(MarkMixerDirtyHook hook)
{
    sMarkMixerDirtyHook = hook;
}

void AnimationMixerValueInfo::MarkMixerDirty()
{
    if (sMarkMixerDirtyHook != nullptr && mpMixer != nullptr)
        sMarkMixerDirtyHook(mpMixer);
}

void AnimationMixerValueInfo::OnContributionChanged(float oldValue, float newValue)
{
    if ((oldValue >= kActiveThreshold) != (newValue >= kActiveThreshold))
        MarkMixerDirty();
}

void AnimationMixerValueInfo::OnPriorityChanged(int32_t, int32_t)
{
    MarkMixerDirty();
}

void AnimationMixerValueInfo::OnAdditiveMixChanged(float oldValue, float newValue)
{
    if ((oldValue < 1.0f) != (newValue < 1.0f))
        MarkMixerDirty();
}

void AnimationMixerValueInfo::SetTransitionMap(const Handle<TransitionMap>& handle)
{
    if (HandleObjectInfo* old = mhTransitionMap.GetHandleObjectInfo())
        old->ModifyLockCount(-1);
    mhTransitionMap = handle;
    if (HandleObjectInfo* record = mhTransitionMap.GetHandleObjectInfo())
        record->ModifyLockCount(1);
}

void AnimationMixerValueInfo::RefreshTransitionMap(const Handle<TransitionMap>& handle)
{
    if (handle == mhTransitionMap)
        return;
    SetTransitionMap(handle);
    if (HandleObjectInfo* record = mhTransitionMap.GetHandleObjectInfo())
        static_cast<void>(record->Load());
    MarkMixerDirty();
}
