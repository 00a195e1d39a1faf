#pragma once

// ActingPaletteGroup: one acting mode of a palette class (its idles, mouth animation and the
// transitions into other groups), with its weight in the class's random choice of group.

#include <cstdint>

#include "animation/AnimOrChore.h"
#include "animation/TransitionMap.h"
#include "containers/List.h"
#include "core/text/String.h"
#include "meta/TextAlignmentTypes.h"
#include "meta/UID.h"

class ActingPaletteGroup : public UID::Owner
{
public:
    struct EnumIdleTransition : EnumBase
    {
        int32_t mVal = 1; // 1 transitionLinear, 2 transitionEaseInOut, 3 transitionUnused
    };

    struct ActingPaletteTransition
    {
        AnimOrChore mTransitionIn;
        String mTransition;
        float mCenterOffset = 0.0f;
        float mPreDelay = 0.2f;
        float mPostDelay = 0.2f;
        float mFadeTime = 0.4f;
    };

    ActingPaletteGroup() { mName = "New Palette Group"; }
    ActingPaletteGroup(const ActingPaletteGroup& other) = default;
    // Copies every field, the id included.
    ActingPaletteGroup& operator=(const ActingPaletteGroup& other) = default;
    ~ActingPaletteGroup() override = default;
    MetaClassDescription* GetMetaClassDescription() override;
    void* GetObjectPointer() override { return this; }

    String mName;
    AnimOrChore mIdle;
    AnimOrChore mTalkingIdle;
    AnimOrChore mMumbleMouth;
    float mWeight = 1.0f;
    float mIdleTransitionTimeOverride = -1.0f;
    Handle<TransitionMap> mhIdleTransitionMap;
    EnumIdleTransition mIdleTransitionKind;
    List<ActingPaletteTransition> mTransitions;
    AnimOrChore mTransitionIn;
    AnimOrChore mTransitionOut;
    float mRandomAutoMin = 0.0f;
    float mRandomAutoMax = 0.0f;

    // The group's own idle transition override (0 or more), else the preferences' "Style Idle
    // Transition Time" (0.5 s when missing), with `usedDefault` saying which.
    float GetIdleTransitionTime(bool& usedDefault) const;
    // The fade between two groups (either may be null): the destination's own override wins,
    // else the source decides (its override, or the default).
    static float FindTransitionTime(const ActingPaletteGroup* from, const ActingPaletteGroup* to);
};

inline void PtrModifyRefCount(ActingPaletteGroup*, int) {}

constexpr const char* MetaTypeNameOf(MetaTypeTag<ActingPaletteGroup>)
{
    return "ActingPaletteGroup";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<ActingPaletteGroup::ActingPaletteTransition>)
{
    return "ActingPaletteGroup::ActingPaletteTransition";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<ActingPaletteGroup::EnumIdleTransition>)
{
    return "ActingPaletteGroup::EnumIdleTransition";
}
template <>
MetaClassDescription* GetMetaClassDescription<ActingPaletteGroup>();
template <>
MetaClassDescription* GetMetaClassDescription<ActingPaletteGroup::ActingPaletteTransition>();
template <>
MetaClassDescription* GetMetaClassDescription<ActingPaletteGroup::EnumIdleTransition>();
