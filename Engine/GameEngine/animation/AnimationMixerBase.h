#pragma once

// The untyped half of every mixer: its contributions (one AnimationMixerValueInfo each, a child
// value driven by a playback controller), kept in an active list sorted by descending controller
// priority and an inactive list, rebuilt lazily when the mixer is dirty. The typed mixers
// (AnimationMixer<T>) blend the active list.
//
// Mixers come from one pool whatever their value type; a mixer owns its contributions, and a
// contribution holds one reference on its controller and one lock on its transition map.

#include <new>

#include "animation/MixerHierarchyNode.h"
#include "playback/AnimationMixerValueInfo.h"

class TransitionMap;

// A mixer's list of contributions, linked through their "InMixer" links.
struct MixerValueList
{
    int32_t mCount = 0;
    AnimationMixerValueInfo* mpHead = nullptr;
    AnimationMixerValueInfo* mpTail = nullptr;

    void PushFront(AnimationMixerValueInfo* info);
    void PushBack(AnimationMixerValueInfo* info);
    void InsertBefore(AnimationMixerValueInfo* before, AnimationMixerValueInfo* info);
    void Unlink(AnimationMixerValueInfo* info);
    bool Contains(const AnimationMixerValueInfo* info) const;
};

class AnimationMixerBase : public MixerHierarchyNode
{
public:
    AnimationMixerBase() = default;
    // Releases every contribution; the parent mixer is not told.
    ~AnimationMixerBase() override;
    // A copy takes the name and the flags but no contribution: contributions belong to one mixer.
    AnimationMixerBase(const AnimationMixerBase& other);
    AnimationMixerBase& operator=(const AnimationMixerBase&) = delete;

    // Every mixer is a block of the one mixer pool (null when it gives none).
    static void* operator new(size_t size) noexcept;
    static void* operator new(size_t size, const std::nothrow_t&) noexcept { return operator new(size); }
    static void operator delete(void* block) noexcept;
    static void* operator new(size_t, void* place) noexcept { return place; }
    static void operator delete(void*, void*) noexcept {}

    AnimationMixerBase* AsMixerBase() override { return this; }
    void Refresh() override { SortValues(); }
    // Takes the child value into a new contribution; the handle names the transition map.
    void AddValue(PlaybackController* pController, std::unique_ptr<AnimationValueInterfaceBase> value,
                  const HandleBase& hTransitionMap, const float* pWeights) override;
    bool RemoveValuesOfController(PlaybackController* pController) override;

    // Creates, fills and links a contribution (inactive until the next sort); the holder ends null.
    AnimationMixerValueInfo* AddValueInfo(PlaybackController* pController, AnimationValueInterfaceBase*& holder,
                                          const Handle<TransitionMap>& hTransitionMap, const float* pWeights);
    // The first contribution of the controller (active list first) whose child value has the
    // additive bit and the transient-target bit as asked.
    AnimationMixerValueInfo* FindValueInfo(PlaybackController* pController, bool additive, bool selector);
    // Rebuilds both lists, the lowest additive priority and the silent and additive bits.
    void SortValues();
    // Before the first entry of strictly lower priority; equal priorities keep their insertion order.
    void InsertActiveSorted(AnimationMixerValueInfo* info);

    // Sets the dirty bit here and on every mixer above.
    void SetDirty() { MarkDirty(); }
    bool IsDirty() const { return mFlags.Test(eAnimValue_NeedsRefresh); }

    MixerValueList mInactiveValues;
    MixerValueList mActiveValues;
    int32_t mMinAdditivePriority = 9999999;

private:
    // Unlinks from the controller, releases and frees one contribution already out of the lists.
    static void DestroyValueInfo(AnimationMixerValueInfo* info);
};

// The release step of a held child value: it leaves its parent node and, when it is owned by its
// holder (0x4000), it is deleted and the holder cleared.
void ReleaseMixerChildValue(AnimationValueInterfaceBase*& holder);

// Lets the controllers' mixer entries mark their mixers dirty (installed at the animation layer's
// start).
void InstallMixerDirtyHook();
void RemoveMixerDirtyHook();
