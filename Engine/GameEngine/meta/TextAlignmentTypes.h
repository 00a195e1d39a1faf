#pragma once

// Text alignment values and the enum wrappers that name them.
//
// TextAlignmentType holds one bit per choice ("None" 0, "Left Justified" 1, "Centered" 2,
// "Right Justified" 4, "Top" 8, "Middle" 16, "Bottom" 32). The wrappers hold one axis each:
// EnumHTextAlignmentType "None" 0, "Left Justified" 1, "Centered" 2, "Right Justified" 3;
// EnumVTextAlignmentType "None" 0, "Top" 1, "Middle" 2, "Bottom" 3.

#include <cstdint>

#include "meta/MetaFwd.h"

// The empty base of every enum wrapper (described as "Baseclass_EnumBase" at the position of mVal).
struct EnumBase
{
};

struct TextAlignmentType
{
    int32_t mAlignmentType = 0;
};

struct EnumHTextAlignmentType : EnumBase
{
    int32_t mVal;
};

struct EnumVTextAlignmentType : EnumBase
{
    int32_t mVal;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<EnumBase>)
{
    return "EnumBase";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<TextAlignmentType>)
{
    return "TextAlignmentType";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<EnumHTextAlignmentType>)
{
    return "EnumHTextAlignmentType";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<EnumVTextAlignmentType>)
{
    return "EnumVTextAlignmentType";
}

template <>
MetaClassDescription* GetMetaClassDescription<EnumBase>();
template <>
MetaClassDescription* GetMetaClassDescription<TextAlignmentType>();
template <>
MetaClassDescription* GetMetaClassDescription<EnumHTextAlignmentType>();
template <>
MetaClassDescription* GetMetaClassDescription<EnumVTextAlignmentType>();
