// Descriptions of the enum wrappers of meta/EnumWrappers.h.

#include "meta/EnumWrapperSupport.h"
#include "meta/EnumWrappers.h"
#include "meta/MetaDescriptionTables.h"

namespace
{
void DescribeMeshDebugRenderType(MetaClassDescription* d)
{
    // "Wirefame" is the stored spelling of this name: data and scripts use it as it is.
    static const EnumValueName kNames[] = {{"eMeshRender_Solid", 1}, {"eMeshRender_Wirefame", 2}};
    DescribeEnumWrapper<EnumMeshDebugRenderType>(d, "EnumMeshDebugRenderType", kNames);
}

void DescribePlatformType(MetaClassDescription* d)
{
    static const EnumValueName kNames[] = {
        {"ePlatform_None", 0},    {"ePlatform_All", 1},   {"ePlatform_PC", 2},     {"ePlatform_Wii", 3},
        {"ePlatform_Xbox", 4},    {"ePlatform_PS3", 5},   {"ePlatform_Mac", 6},    {"ePlatform_iPhone", 7},
        {"ePlatform_Android", 8}, {"ePlatform_Vita", 9},  {"ePlatform_Linux", 10}, {"ePlatform_PS4", 11},
        {"ePlatform_XBOne", 12},  {"ePlatform_WiiU", 13}, {"ePlatform_Win10", 14}, {"ePlatform_Count", 15},
    };
    DescribeEnumWrapper<EnumPlatformType>(d, "EnumPlatformType", kNames);
}

void DescribeRecordingStatus(MetaClassDescription* d)
{
    static const EnumValueName kNames[] = {
        {"Not Recorded", 0}, {"Sent To Studio", 1}, {"Recorded", 2}, {"Delivered", 3}};
    DescribeEnumWrapper<RecordingUtils::EnumRecordingStatus>(d, "RecordingUtils::EnumRecordingStatus", kNames);
}
} // namespace

META_DESCRIPTION_GETTER(EnumMeshDebugRenderType, &DescribeMeshDebugRenderType)
META_DESCRIPTION_GETTER(EnumPlatformType, &DescribePlatformType)
META_DESCRIPTION_GETTER(RecordingUtils::EnumRecordingStatus, &DescribeRecordingStatus)
