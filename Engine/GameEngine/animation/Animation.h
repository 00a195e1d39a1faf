#pragma once

// Stand-in for the animation resource until it is built: the leading members of its stored form,
// its described name and extension ("anm") so that handles and addresses can name animations. Its
// description has no object functions, so no animation is created or loaded yet.

#include <cstdint>

#include "core/object/Flags.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"

class Animation
{
public:
    int32_t mVersion = 0;
    Flags mFlags;
    Symbol mName;
    float mLength = 0.0f;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<Animation>)
{
    return "Animation";
}
template <>
MetaClassDescription* GetMetaClassDescription<Animation>();
