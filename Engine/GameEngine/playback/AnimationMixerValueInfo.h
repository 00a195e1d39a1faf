#pragma once

// One contribution of an animation mixer: a child animated value driven by a playback controller.
// The record is owned by its mixer and sits in two intrusive lists at once: the mixer's active or
// inactive list (the "InMixer" links) and its controller's list of driven entries (the
// "InController" links, PlaybackController::AddMixerValueInfo). The entry holds one reference on
// its controller and one lock on its transition map's resource.
//
// The record lives beside the controller because the controller tells its entries when the values
// the mixers sort by change; the mixers themselves sit in the animation layer, above. What an entry
// does on such a change is decided here, and the one thing it needs from its mixer, marking it and
// every mixer above it dirty, goes through a hook that the animation layer fills when it starts.
// Until then a change only updates the entry itself.
//
// Main thread only, apart from the controller's reference count.

#include "core/memory/PooledAllocation.h"
#include "core/object/Ptr.h"
#include "resources/Handle.h"

#include <cstdint>

class AnimationMixerBase;
class AnimationValueInterfaceBase;
class PlaybackController;
class TransitionMap;

void PtrModifyRefCount(PlaybackController* controller, int delta);

struct AnimationMixerValueInfo
{
    // A contribution crossing this active contribution moves between the mixer's two lists.
    static constexpr float kActiveThreshold = 1e-5f;

    AnimationMixerValueInfo() = default;
    AnimationMixerValueInfo(const AnimationMixerValueInfo&) = delete;
    AnimationMixerValueInfo& operator=(const AnimationMixerValueInfo&) = delete;

    // The controller's active contribution went from old to new: the mixer re-sorts when the entry
    // crosses the threshold.
    void OnContributionChanged(float oldValue, float newValue);
    // The controller's priority changed: the mixer always re-sorts.
    void OnPriorityChanged(int32_t oldValue, int32_t newValue);
    // The controller's additive mix changed: the mixer re-sorts when 1.0 is crossed.
    void OnAdditiveMixChanged(float oldValue, float newValue);
    // Takes another transition map (empty allowed): a different map is locked, loaded now and the
    // mixer re-sorts; an equal one changes nothing.
    void RefreshTransitionMap(const Handle<TransitionMap>& handle);
    // Moves the lock from the old map's resource to the new one's (either may be empty).
    void SetTransitionMap(const Handle<TransitionMap>& handle);

    // Marks a mixer and every mixer above it dirty; installed by the mixers' layer (null: none).
    using MarkMixerDirtyHook = void (*)(AnimationMixerBase* mixer);
    static void SetMarkMixerDirtyHook(MarkMixerDirtyHook hook);
    void MarkMixerDirty();

    POOLED_ALLOCATION("AnimationMixerValueInfo")

    AnimationMixerValueInfo* mpPrevInMixer = nullptr;
    AnimationMixerValueInfo* mpNextInMixer = nullptr;
    AnimationMixerValueInfo* mpPrevInController = nullptr;
    AnimationMixerValueInfo* mpNextInController = nullptr;
    AnimationMixerBase* mpMixer = nullptr;
    Ptr<PlaybackController> mpController;
    // Not counted; owned (deleted with the entry) only when the value says so.
    AnimationValueInterfaceBase* mpValue = nullptr;
    Handle<TransitionMap> mhTransitionMap;
    // The creator's weight or per-bone weights, read at every evaluation.
    const float* mpWeights = nullptr;
    // The mixers' scratch: the weights in the current pose layout, and the layout's serial.
    float* mpRemappedWeights = nullptr;
    int32_t mRemapSerial = 0;
};

// The entries a controller drives: an intrusive list through the "InController" links.
struct MixerValueInfoList
{
    int32_t mCount = 0;
    AnimationMixerValueInfo* mpHead = nullptr;
    AnimationMixerValueInfo* mpTail = nullptr;
};
