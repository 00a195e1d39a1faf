#pragma once

// Stand-in for a walk path until walking plans paths: what a chore stores of one (its name) and
// its serialise operation, so that chores holding walk paths read and write them whole.

#include "core/text/String.h"
#include "meta/MetaFwd.h"

class WalkPath
{
public:
    String mName;

    friend bool operator==(const WalkPath& a, const WalkPath& b) { return a.mName == b.mName; }
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<WalkPath>)
{
    return "WalkPath";
}
template <>
MetaClassDescription* GetMetaClassDescription<WalkPath>();
