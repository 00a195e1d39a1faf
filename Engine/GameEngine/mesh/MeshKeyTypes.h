#pragma once

// The value types of the mesh module's keys that hold one 32-bit word:
//   CameraFacingTypes                    "mCameraFacingType": 0 faces nothing
//   ZTestFunction                        "mZTestType": the depth comparison, 4 by default
//   EnumRenderMaskWrite                  "eRenderMaskWrite_None" 1, "_Set" 2, "_Clear" 3
//   EnumRenderMaskTest                   "eRenderMaskTest_None" 1, "_Set" 2, "_Clear" 3
//   EnumQXLightEnvGroup                  "eLightEnvGroup_None" -2, "_Default" -1, "_Group0" 0 ...
//                                        "_Group5" 5, "_Ambient" 16
//   EnumRenderLightmapUVGenerationType   "eRenderLightmapUVGeneration_Default" 0, "_Auto", "_UV0" ... "_UV3"

#include <cstdint>

#include "meta/MetaFwd.h"
#include "meta/TextAlignmentTypes.h"

struct CameraFacingTypes
{
    int32_t mCameraFacingType = 0;
};

struct ZTestFunction
{
    static constexpr int32_t kDefault = 4;
    int32_t mZTestType = kDefault;
};

struct EnumRenderMaskWrite : EnumBase
{
    int32_t mVal = 1;
};

struct EnumRenderMaskTest : EnumBase
{
    int32_t mVal = 1;
};

struct EnumQXLightEnvGroup : EnumBase
{
    static constexpr int32_t kNone = -2;
    static constexpr int32_t kDefault = -1;
    static constexpr int32_t kAmbient = 16;
    int32_t mVal = 0;
};

struct EnumRenderLightmapUVGenerationType : EnumBase
{
    int32_t mVal = 0;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<CameraFacingTypes>)
{
    return "CameraFacingTypes";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<ZTestFunction>)
{
    return "ZTestFunction";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<EnumRenderMaskWrite>)
{
    return "EnumRenderMaskWrite";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<EnumRenderMaskTest>)
{
    return "EnumRenderMaskTest";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<EnumQXLightEnvGroup>)
{
    return "EnumQXLightEnvGroup";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<EnumRenderLightmapUVGenerationType>)
{
    return "EnumRenderLightmapUVGenerationType";
}

template <>
MetaClassDescription* GetMetaClassDescription<CameraFacingTypes>();
template <>
MetaClassDescription* GetMetaClassDescription<ZTestFunction>();
template <>
MetaClassDescription* GetMetaClassDescription<EnumRenderMaskWrite>();
template <>
MetaClassDescription* GetMetaClassDescription<EnumRenderMaskTest>();
template <>
MetaClassDescription* GetMetaClassDescription<EnumQXLightEnvGroup>();
template <>
MetaClassDescription* GetMetaClassDescription<EnumRenderLightmapUVGenerationType>();
