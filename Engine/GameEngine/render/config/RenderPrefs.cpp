#include "render/config/RenderPrefs.h"

#include "meta/EnumWrapperTables.h"
#include "properties/GlobalPrefsObject.h"
#include "render/config/PostEffectTable.h"
#include "render/config/RenderFeatures.h"
#include "render/config/RenderSceneHooks.h"

namespace
{
// The preference group the renderer's values belong to.
constexpr int32_t kRenderPrefsGroup = 3;

template <class T>
void RebuildPostEffects(T*)
{
    if (RenderFeatures::Exists())
        BuildPostEffectTable(RenderFeatures::GetQualityLevel());
}

template <class T>
void RefreshAllRenderFlags(T*)
{
    RefreshSceneRenderFlags(0x1FF);
}

void RefreshLightLimits(bool*)
{
    RefreshSceneRenderFlags(0x48);
}

void InvalidateLights(bool*)
{
    InvalidateSceneLights(3);
}

void InvalidateTextLayouts(bool*)
{
    InvalidateSceneTextLayouts();
}

// Takes nothing: the value is read where it is used.
void KeepVSync(bool*) {}

template <class E>
E EnumValue(int32_t value)
{
    E wrapper{};
    wrapper.mVal = value;
    return wrapper;
}

GlobalPrefsObject<EnumBokehQualityLevel> gBokehQuality(kRenderPrefsGroup, Symbol("Render - Bokeh Quality"),
                                                       EnumValue<EnumBokehQualityLevel>(2),
                                                       &RebuildPostEffects<EnumBokehQualityLevel>);
GlobalPrefsObject<EnumDOFQualityLevel> gDOFQuality(kRenderPrefsGroup, Symbol("Render - DOF Quality"),
                                                   EnumValue<EnumDOFQualityLevel>(1),
                                                   &RebuildPostEffects<EnumDOFQualityLevel>);
GlobalPrefsObject<EnumHBAOQualityLevel> gHBAOQuality(kRenderPrefsGroup, Symbol("Render - HBAO Quality"),
                                                     EnumValue<EnumHBAOQualityLevel>(3),
                                                     &RebuildPostEffects<EnumHBAOQualityLevel>);
GlobalPrefsObject<EnumHBAOResolution> gHBAOResolution(kRenderPrefsGroup, Symbol("Render - HBAO Resolution"),
                                                      EnumValue<EnumHBAOResolution>(1),
                                                      &RebuildPostEffects<EnumHBAOResolution>);
GlobalPrefsObject<bool> gHBAOBlurDownsampled(kRenderPrefsGroup, Symbol("Render - HBAO Blur Downsampled"), false,
                                             &RebuildPostEffects<bool>);
GlobalPrefsObject<int> gFeatureLevel(kRenderPrefsGroup, Symbol("Render - Feature Level"), 0,
                                     &RefreshAllRenderFlags<int>);
GlobalPrefsObject<bool> gLegacyLightLimits(kRenderPrefsGroup, Symbol("Legacy Light Limits"), true, &RefreshLightLimits);
GlobalPrefsObject<bool> gLegacyUseDefaultLightingGroup(kRenderPrefsGroup, Symbol("Legacy Use Default Lighting Group"),
                                                       true, &InvalidateLights);
GlobalPrefsObject<bool> gTextLeadingFix(kRenderPrefsGroup, Symbol("Text Leading Fix"), false, &InvalidateTextLayouts);
GlobalPrefsObject<bool> gEnableVSync(kRenderPrefsGroup, Symbol("Enable V-Sync"), true, &KeepVSync);
GlobalPrefsObject<bool> gForceLoadFullTextures(kRenderPrefsGroup, Symbol("Force Load Full Textures"), false);
GlobalPrefsObject<bool> gEnableBrushOutline(kRenderPrefsGroup, Symbol("Enable Brush Outline"), false);
GlobalPrefsObject<bool> gUseLegacyDOF(kRenderPrefsGroup, Symbol("Use Legacy DOF"), true);
GlobalPrefsObject<float> gLevelBlackPoint(kRenderPrefsGroup, Symbol("Render - Level Black Point"), 0.0f);
GlobalPrefsObject<float> gLevelIntensity(kRenderPrefsGroup, Symbol("Render - Level Intensity"), 1.0f);
GlobalPrefsObject<float> gLevelWhitePoint(kRenderPrefsGroup, Symbol("Render - Level White Point"), 1.0f);
} // namespace

int32_t RenderPrefs::GetBokehQuality()
{
    return gBokehQuality.Get().mVal;
}

int32_t RenderPrefs::GetDOFQuality()
{
    return gDOFQuality.Get().mVal;
}

int32_t RenderPrefs::GetHBAOResolution()
{
    return gHBAOResolution.Get().mVal;
}

int32_t RenderPrefs::GetFeatureLevel()
{
    return gFeatureLevel.Get();
}

bool RenderPrefs::GetLegacyLightLimits()
{
    return gLegacyLightLimits.Get();
}

bool RenderPrefs::GetLegacyUseDefaultLightingGroup()
{
    return gLegacyUseDefaultLightingGroup.Get();
}

bool RenderPrefs::GetTextLeadingFix()
{
    return gTextLeadingFix.Get();
}

bool RenderPrefs::GetForceLoadFullTextures()
{
    return gForceLoadFullTextures.Get();
}

bool RenderPrefs::IsBrushOutlineEnabled()
{
    return gEnableBrushOutline.Get();
}

bool RenderPrefs::UseLegacyDOF()
{
    return gUseLegacyDOF.Get();
}

float RenderPrefs::GetLevelBlackPoint()
{
    return gLevelBlackPoint.Get();
}

float RenderPrefs::GetLevelIntensity()
{
    return gLevelIntensity.Get();
}

float RenderPrefs::GetLevelWhitePoint()
{
    return gLevelWhitePoint.Get();
}
