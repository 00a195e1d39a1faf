#pragma once

// The render-setting enum wrappers that scene properties hold. Each holds one 32-bit value (`mVal`)
// whose names are listed in its description (meta/EnumWrapperSupport.h):
//
//   EnumHBAOBlurQuality      "eHBAOBlurQualityNone" 0 ... "eHBAOBlurQualityExtraWide" 4
//   EnumHBAODeinterleaving   "eHBAODeinterleaving_Disabled" 0, "_2x" 1, "_4x" 2
//   EnumHBAOPerPixelNormals  "eHBAOPerPixelNormalsGBuffer" 0, "eHBAOPerPixelNormalsReconstructed" 1
//   EnumTonemapType          "eTonemapType_Default" 1, "eTonemapType_Filmic" 2 (0 has no name)

#include <cstdint>

#include "meta/MetaFwd.h"
#include "meta/TextAlignmentTypes.h"

struct EnumHBAOBlurQuality : EnumBase
{
    int32_t mVal;
};

struct EnumHBAODeinterleaving : EnumBase
{
    int32_t mVal;
};

struct EnumHBAOPerPixelNormals : EnumBase
{
    int32_t mVal;
};

struct EnumTonemapType : EnumBase
{
    int32_t mVal;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<EnumHBAOBlurQuality>)
{
    return "EnumHBAOBlurQuality";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<EnumHBAODeinterleaving>)
{
    return "EnumHBAODeinterleaving";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<EnumHBAOPerPixelNormals>)
{
    return "EnumHBAOPerPixelNormals";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<EnumTonemapType>)
{
    return "EnumTonemapType";
}

template <>
MetaClassDescription* GetMetaClassDescription<EnumHBAOBlurQuality>();
template <>
MetaClassDescription* GetMetaClassDescription<EnumHBAODeinterleaving>();
template <>
MetaClassDescription* GetMetaClassDescription<EnumHBAOPerPixelNormals>();
template <>
MetaClassDescription* GetMetaClassDescription<EnumTonemapType>();
