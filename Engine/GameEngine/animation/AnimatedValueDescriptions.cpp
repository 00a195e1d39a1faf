// The descriptions of the two untyped value interfaces: the base with the name and flag word, and
// the key view, which holds no data and is neither stored nor hashed. Generic code holding a value
// by either interface reaches the whole value and its own description through the interface's
// cast (its description and object answers).

#include "animation/AnimationValueInterfaceBase.h"
#include "animation/KeyframedValueInterface.h"
#include "meta/CastThroughView.h"
#include "meta/MetaDescriptionTables.h"

namespace
{

void DescribeAnimationValueInterfaceBase(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[2];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    BeginDescription(d, "AnimationValueInterfaceBase", 0, static_cast<int32_t>(sizeof(AnimationValueInterfaceBase)),
                     &CastThroughViewObjectFunctions<AnimationValueInterfaceBase, AnimationValueInterfaceBase>::kTable);
    AddMemberRows(d, sMembers,
                  {
                      {"mName", offsetof(AnimationValueInterfaceBase, mName), &GetMetaClassDescription<Symbol>},
                      {"mFlags", offsetof(AnimationValueInterfaceBase, mFlags), &GetMetaClassDescription<int32_t>},
                  });
#pragma GCC diagnostic pop
}

void DescribeKeyframedValueInterface(MetaClassDescription* d)
{
    BeginDescription(d, "KeyframedValueInterface",
                     MetaClassDescription::eFlag_NotSerialised | MetaClassDescription::eFlag_NoStateCrc,
                     static_cast<int32_t>(sizeof(KeyframedValueInterface)),
                     &CastThroughViewObjectFunctions<KeyframedValueInterface, KeyframedValueInterface>::kTable);
}

} // namespace

META_DESCRIPTION_GETTER(AnimationValueInterfaceBase, &DescribeAnimationValueInterfaceBase)
META_DESCRIPTION_GETTER(KeyframedValueInterface, &DescribeKeyframedValueInterface)
