#pragma once

// A named area of a filter: its text is its one stored member.

#include "core/text/String.h"
#include "meta/MetaFwd.h"

struct FilterArea
{
    String mText;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<FilterArea>)
{
    return "FilterArea";
}
template <>
MetaClassDescription* GetMetaClassDescription<FilterArea>();
