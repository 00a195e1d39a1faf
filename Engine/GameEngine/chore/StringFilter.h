#pragma once

// A set of strings that a filter matches against, stored as its one member.

#include "containers/Set.h"
#include "core/text/String.h"
#include "meta/MetaFwd.h"

struct StringFilter
{
    Set<String> mFilterStrings;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<StringFilter>)
{
    return "StringFilter";
}
template <>
MetaClassDescription* GetMetaClassDescription<StringFilter>();
