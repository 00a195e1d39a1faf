// The animation stand-in's description: name, extension and leading members, no object functions.

#include <cstddef>

#include "animation/Animation.h"
#include "meta/MetaDescriptionTables.h"

namespace {

void DescribeAnimationStandIn(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[4];
    BeginDescription(d, "Animation", 0, static_cast<int32_t>(sizeof(Animation)), nullptr);
    d->mpExt = "anm";
    AddMemberRows(d, sMembers, {
        {"mVersion", offsetof(Animation, mVersion), &GetMetaClassDescription<int32_t>},
        {"mFlags", offsetof(Animation, mFlags), &GetMetaClassDescription<Flags>},
        {"mName", offsetof(Animation, mName), &GetMetaClassDescription<Symbol>},
        {"mLength", offsetof(Animation, mLength), &GetMetaClassDescription<float>},
    });
}

} // namespace

META_DESCRIPTION_GETTER(Animation, &DescribeAnimationStandIn)
