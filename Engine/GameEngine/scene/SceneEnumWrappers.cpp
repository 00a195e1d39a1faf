// Descriptions of the enum wrappers of scene/SceneEnumWrappers.h.

#include "scene/SceneEnumWrappers.h"

#include "meta/EnumWrapperSupport.h"
#include "meta/MetaDescriptionTables.h"

namespace
{
void DescribeHBAOBlurQuality(MetaClassDescription* d)
{
    static const EnumValueName kNames[] = {
        {"eHBAOBlurQualityNone", 0}, {"eHBAOBlurQualityNarrow", 1},    {"eHBAOBlurQualityMedium", 2},
        {"eHBAOBlurQualityWide", 3}, {"eHBAOBlurQualityExtraWide", 4},
    };
    DescribeEnumWrapper<EnumHBAOBlurQuality>(d, "EnumHBAOBlurQuality", kNames);
}

void DescribeHBAODeinterleaving(MetaClassDescription* d)
{
    static const EnumValueName kNames[] = {
        {"eHBAODeinterleaving_Disabled", 0}, {"eHBAODeinterleaving_2x", 1}, {"eHBAODeinterleaving_4x", 2}};
    DescribeEnumWrapper<EnumHBAODeinterleaving>(d, "EnumHBAODeinterleaving", kNames);
}

void DescribeHBAOPerPixelNormals(MetaClassDescription* d)
{
    static const EnumValueName kNames[] = {{"eHBAOPerPixelNormalsGBuffer", 0},
                                           {"eHBAOPerPixelNormalsReconstructed", 1}};
    DescribeEnumWrapper<EnumHBAOPerPixelNormals>(d, "EnumHBAOPerPixelNormals", kNames);
}

void DescribeTonemapType(MetaClassDescription* d)
{
    static const EnumValueName kNames[] = {{"eTonemapType_Default", 1}, {"eTonemapType_Filmic", 2}};
    DescribeEnumWrapper<EnumTonemapType>(d, "EnumTonemapType", kNames);
}
} // namespace

META_DESCRIPTION_GETTER(EnumHBAOBlurQuality, &DescribeHBAOBlurQuality)
META_DESCRIPTION_GETTER(EnumHBAODeinterleaving, &DescribeHBAODeinterleaving)
META_DESCRIPTION_GETTER(EnumHBAOPerPixelNormals, &DescribeHBAOPerPixelNormals)
META_DESCRIPTION_GETTER(EnumTonemapType, &DescribeTonemapType)
