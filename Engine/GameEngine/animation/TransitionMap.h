#pragma once

// Transition maps: per resource group, a curve that remaps a transition's progress, so that some
// groups of joints blend in faster or slower than others. Each entry also carries the group's
// priority among entries that apply to the same joint; it is never stored, and is filled from
// "anim_group_properties.prop" (AssignGroupPriorities). ResourceGroupInfo is the record stored
// there under each group's name.

#include <cstdint>
#include <functional>

#include "animation/KeyframedValueInstantiations.h"
#include "containers/Map.h"
#include "core/math/Color.h"
#include "core/text/String.h"
#include "meta/MetaFwd.h"
#include "resources/Handle.h"

// A remap curve over [0, 1]; a new one is the identity ease: a knot at (0, 0) and a smooth key at
// (1, 1).
class TransitionRemapper
{
public:
    TransitionRemapper();

    KeyframedValue<float> mRemapKeys;
};

class TransitionMap
{
public:
    struct TransitionMapInfo
    {
        // Precedence among entries that apply to the same joint (not stored).
        int32_t mPriority = 0;
        TransitionRemapper mRemapper;
    };

    Map<String, TransitionMapInfo, std::less<String>> mTransitionRemappers;
};

struct ResourceGroupInfo
{
    Color mColor{0.0f, 0.0f, 0.0f, 1.0f};
    int32_t mPriority = 0;
};

namespace AnimatedValueHolder
{
// The curve's value (plus its additive part) at the time, computed with a unit contribution and no
// mixer context: how transition remappers are evaluated.
float SampleFloat(const KeyframedValue<float>& curve, float time);
} // namespace AnimatedValueHolder

// The name of the property set that holds a ResourceGroupInfo per group name.
inline constexpr const char* kAnimGroupPropertiesName = "anim_group_properties.prop";

// Writes into every entry of the map the priority of its group from the group property set
// (searching its parents), 0 for a group without a ResourceGroupInfo. Nothing when the map or the
// set cannot be had.
void AssignGroupPriorities(const Handle<TransitionMap>& hMap);

constexpr const char* MetaTypeNameOf(MetaTypeTag<TransitionRemapper>)
{
    return "TransitionRemapper";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<TransitionMap>)
{
    return "TransitionMap";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<TransitionMap::TransitionMapInfo>)
{
    return "TransitionMap::TransitionMapInfo";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<ResourceGroupInfo>)
{
    return "ResourceGroupInfo";
}
template <>
MetaClassDescription* GetMetaClassDescription<TransitionRemapper>();
template <>
MetaClassDescription* GetMetaClassDescription<TransitionMap>();
template <>
MetaClassDescription* GetMetaClassDescription<TransitionMap::TransitionMapInfo>();
template <>
MetaClassDescription* GetMetaClassDescription<ResourceGroupInfo>();
