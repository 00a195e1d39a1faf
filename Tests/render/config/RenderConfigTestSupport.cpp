#include "RenderConfigTestSupport.h"

#include "meta/EnumWrapperTables.h"

namespace
{
Handle<PropertySet>* gRenderConfigPrefs = nullptr;

Handle<PropertySet> RenderConfigPrefs()
{
    return *gRenderConfigPrefs;
}

void CountRenderFlags(uint32_t mask)
{
    GetRenderConfigSceneCalls().renderFlags.push_back(mask);
}

void CountLightInvalidation(uint32_t flags)
{
    GetRenderConfigSceneCalls().lightInvalidations.push_back(flags);
}

void CountTextLayoutInvalidation()
{
    ++GetRenderConfigSceneCalls().textLayoutInvalidations;
}
} // namespace

RenderConfigSceneCalls& GetRenderConfigSceneCalls()
{
    static RenderConfigSceneCalls sCalls;
    return sCalls;
}

void RenderConfigTest::SetUp()
{
    RenderFeatures::Destroy();
    SetBackEndFeaturesWithout({});
    RenderDevice::SetRenderViewSize(1920, 1080);
    GetRenderConfigSceneCalls() = RenderConfigSceneCalls();
    RenderSceneHooks& hooks = GetRenderSceneHooks();
    hooks.addRenderFlagsToAll.Set(&CountRenderFlags);
    hooks.invalidateAllLights.Set(&CountLightInvalidation);
    hooks.invalidateAllTextLayouts.Set(&CountTextLayoutInvalidation);
    mHandle = mPrefs.GetHandle();
    gRenderConfigPrefs = &mHandle;
    SetGlobalPrefsGetter(&RenderConfigPrefs);
    GlobalPrefsObjectBase::ReadAll();
}

void RenderConfigTest::TearDown()
{
    // The values outlive the test (a restart keeps them registered): back to their defaults first.
    SetPref("Render - Bokeh Quality", EnumBokehQualityLevel{{}, 2});
    SetPref("Render - DOF Quality", EnumDOFQualityLevel{{}, 1});
    SetPref("Render - HBAO Quality", EnumHBAOQualityLevel{{}, 3});
    SetPref("Render - HBAO Resolution", EnumHBAOResolution{{}, 1});
    SetPref("Render - HBAO Blur Downsampled", false);
    SetPref("Render - Feature Level", 0);
    SetPref("Legacy Light Limits", true);
    SetPref("Legacy Use Default Lighting Group", true);
    SetPref("Text Leading Fix", false);
    SetPref("Enable V-Sync", true);
    SetPref("Force Load Full Textures", false);
    SetPref("Enable Brush Outline", false);
    SetPref("Use Legacy DOF", true);
    SetPref("Render - Level Black Point", 0.0f);
    SetPref("Render - Level Intensity", 1.0f);
    SetPref("Render - Level White Point", 1.0f);
    GlobalPrefsObjectBase::ReleaseAll(true);
    SetGlobalPrefsGetter(nullptr);
    gRenderConfigPrefs = nullptr;
    RenderSceneHooks& hooks = GetRenderSceneHooks();
    hooks.addRenderFlagsToAll.Set(nullptr);
    hooks.invalidateAllLights.Set(nullptr);
    hooks.invalidateAllTextLayouts.Set(nullptr);
    RenderFeatures::Destroy();
    RenderDevice::ClearPlatformFeatures();
    RenderDevice::SetRenderViewSize(0, 0);
}

void RenderConfigTest::SetBackEndFeaturesWithout(std::initializer_list<int32_t> missing)
{
    RenderDevice::ClearPlatformFeatures();
    for (int32_t bit : kRenderConfigBackEndFeatureBits)
    {
        bool skip = false;
        for (int32_t gone : missing)
            skip = skip || gone == bit;
        if (!skip)
            RenderDevice::SetPlatformFeature(bit);
    }
}
