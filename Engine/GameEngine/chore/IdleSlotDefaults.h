#pragma once

// The defaults of an idle slot: how idles fade in, cross over and fade out in it, the priority of
// the idle that owns it and a display name. They live as values of the global preferences (through
// "project_idle.prop") under the slot's key; scripts fetch a record there and edit it in place, so
// that the next reader sees the change. An idle instance keeps its own overrides in the same record,
// made all unset.
//
// A transition keeps its style twice: the live style, and the copy that its stream operation writes
// and reads (the live style is not a described member).

#include <cstdint>

#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"

struct IdleTransitionSettings
{
    // Transition styles. eStyle_UseDefault is the unset style of an instance's overrides.
    enum : int32_t
    {
        eStyle_UseDefault = 1,
        eStyle_Immediate = 2,
        eStyle_Linear = 3,
        eStyle_Ease = 4,
    };
    static constexpr float kDefaultTime = 0.25f;
    // The unset time of an instance's overrides.
    static constexpr float kUnsetTime = -1.0f;

    float mTransitionTime = kDefaultTime;
    int32_t mTransitionStyle = eStyle_Ease;
    // Carries the style in streams only.
    int32_t mTransitionStyleDummy = 0;
};

struct IdleSlotDefaults
{
    static constexpr int32_t kDefaultBasePriority = 100;
    // The unset priority of an instance's overrides.
    static constexpr int32_t kUnsetBasePriority = -99999;

    // Starting an idle in a silent slot, switching idles, stopping.
    IdleTransitionSettings mTransitionInDefault;
    IdleTransitionSettings mTransitionDefault;
    IdleTransitionSettings mTransitionOutDefault;
    int32_t mBasePriority = kDefaultBasePriority;
    Symbol mSlotFriendlyName;

    // A record with every value unset, as an idle instance's overrides start.
    static IdleSlotDefaults MakeUnset();
    // The transition a script names: "in", "transition" or "out", compared ignoring case; null for
    // any other word.
    IdleTransitionSettings* FindTransition(const char* which);
};

// The style a script names: "ease" 4, "immediate" 2, "linear" 3 (ignoring case); 0 for any other.
int32_t IdleTransitionStyleFromWord(const char* word);

// The record under the key in the global preferences or, searched depth first and loaded on demand,
// their parents: null when there are no preferences, the key is missing or holds another type.
IdleSlotDefaults* FindIdleSlotDefaults(const Symbol& key);

constexpr const char* MetaTypeNameOf(MetaTypeTag<IdleTransitionSettings>)
{
    return "IdleTransitionSettings";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<IdleSlotDefaults>)
{
    return "IdleSlotDefaults";
}
// chore/IdleSlotDefaultsDescription.cpp.
template <>
MetaClassDescription* GetMetaClassDescription<IdleTransitionSettings>();
template <>
MetaClassDescription* GetMetaClassDescription<IdleSlotDefaults>();

// Start-up: contributes the records to the master registration (the slot defaults in their place of
// the engine's order, the transition with its holder) and registers them.
void RegisterIdleSlotDefaultsTypes();
