#pragma once

// Range: a span of indices, from "min" to "max", as the pieces found between delimiters of a text
// report where they lie. A plain record stored without a size block.

#include <cstdint>

#include "meta/MetaFwd.h"

struct Range
{
    int32_t min = 0;
    int32_t max = 0;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<Range>)
{
    return "Range";
}
template <>
MetaClassDescription* GetMetaClassDescription<Range>();
