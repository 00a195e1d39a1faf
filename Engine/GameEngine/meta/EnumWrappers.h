#pragma once

// The enum wrappers described beside the type-description builders. Each holds one 32-bit value
// (`mVal`) whose names are listed in its description (meta/EnumWrapperSupport.h):
//
//   EnumMeshDebugRenderType              "eMeshRender_Solid" 1, "eMeshRender_Wirefame" 2
//   EnumPlatformType                     "ePlatform_None" 0 ... "ePlatform_Count" 15
//   RecordingUtils::EnumRecordingStatus  "Not Recorded" 0, "Sent To Studio" 1, "Recorded" 2,
//                                        "Delivered" 3

#include <cstdint>

#include "meta/TextAlignmentTypes.h"

struct EnumMeshDebugRenderType : EnumBase
{
    int32_t mVal;
};

struct EnumPlatformType : EnumBase
{
    int32_t mVal;
};

namespace RecordingUtils
{
struct EnumRecordingStatus : EnumBase
{
    int32_t mVal;
};
constexpr const char* MetaTypeNameOf(MetaTypeTag<EnumRecordingStatus>)
{
    return "RecordingUtils::EnumRecordingStatus";
}
} // namespace RecordingUtils

constexpr const char* MetaTypeNameOf(MetaTypeTag<EnumMeshDebugRenderType>)
{
    return "EnumMeshDebugRenderType";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<EnumPlatformType>)
{
    return "EnumPlatformType";
}

template <>
MetaClassDescription* GetMetaClassDescription<EnumMeshDebugRenderType>();
template <>
MetaClassDescription* GetMetaClassDescription<EnumPlatformType>();
template <>
MetaClassDescription* GetMetaClassDescription<RecordingUtils::EnumRecordingStatus>();
