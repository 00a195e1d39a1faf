#pragma once

// Stand-in for the chore resource until chores are built: the leading members of its stored form,
// its described name and extension ("chore") so that handles and addresses can name chores. Its
// description has no object functions, so no chore is created or loaded yet.

#include "core/object/Flags.h"
#include "core/text/String.h"
#include "meta/MetaFwd.h"

class Chore
{
public:
    String mName;
    Flags mFlags;
    float mLength = 0.0f;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<Chore>)
{
    return "Chore";
}
template <>
MetaClassDescription* GetMetaClassDescription<Chore>();
