#pragma once

// The value types of the mesh module's keys that hold one 32-bit word:
//   CameraFacingTypes                    "mCameraFacingType": 0 faces nothing
//   ZTestFunction                        "mZTestType": the depth comparison, 4 by default
//   EnumRenderMaskWrite                  "eRenderMaskWrite_None" 1, "_Set" 2, "_Clear" 3
//   EnumRenderMaskTest                   "eRenderMaskTest_None" 1, "_Set" 2, "_Clear" 3
//   EnumQXLightEnvGroup                  "eLightEnvGroup_None" -2, "_Default" -1, "_Group0" 0 ...
//                                        "_Group5" 5, "_Ambient" 16
//   EnumRenderLightmapUVGenerationType   "eRenderLightmapUVGeneration_Default" 0, "_Auto", "_UV0" ... "_UV3"
//
// The four enum wrappers are the reflection layer's (meta/EnumWrapperTables.h), described at its
// start: a second declaration here would be another type of the same name. They carry no default
// of their own, so holders give theirs (EnumRenderMaskWrite{{}, 1}).

#include <cstdint>

#include "meta/EnumWrapperTables.h"
#include "meta/MetaFwd.h"

struct CameraFacingTypes
{
    int32_t mCameraFacingType = 0;
};

struct ZTestFunction
{
    static constexpr int32_t kDefault = 4;
    int32_t mZTestType = kDefault;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<CameraFacingTypes>)
{
    return "CameraFacingTypes";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<ZTestFunction>)
{
    return "ZTestFunction";
}

template <>
MetaClassDescription* GetMetaClassDescription<CameraFacingTypes>();
template <>
MetaClassDescription* GetMetaClassDescription<ZTestFunction>();

// Registration row of the mesh layer: the descriptions of the two types above, in their places of
// the engine's order of description getters.
void RegisterMeshKeyTypes();
