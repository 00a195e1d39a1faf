// The renderer's preference-bound values: defaults, what reaches them and what does not, and what
// each change re-applies.

#include <cmath>
#include <limits>
#include <string>

#include "RenderConfigTestSupport.h"
#include "core/text/String.h"
#include "meta/EnumWrapperTables.h"
#include "meta/MetaOperations.h"
#include "render/config/PostEffectTable.h"
#include "render/config/RenderPrefs.h"
#include "render/config/RenderTargetTable.h"

namespace
{
using RenderPrefsTest = RenderConfigTest;

TEST_F(RenderPrefsTest, ValuesStartAtTheirDefaults)
{
    EXPECT_EQ(RenderPrefs::GetBokehQuality(), 2);
    EXPECT_EQ(RenderPrefs::GetDOFQuality(), 1);
    EXPECT_EQ(RenderPrefs::GetHBAOResolution(), 1);
    EXPECT_EQ(RenderPrefs::GetFeatureLevel(), 0);
    EXPECT_TRUE(RenderPrefs::GetLegacyLightLimits());
    EXPECT_TRUE(RenderPrefs::GetLegacyUseDefaultLightingGroup());
    EXPECT_FALSE(RenderPrefs::GetTextLeadingFix());
    EXPECT_FALSE(RenderPrefs::GetForceLoadFullTextures());
    EXPECT_FALSE(RenderPrefs::IsBrushOutlineEnabled());
    EXPECT_TRUE(RenderPrefs::UseLegacyDOF());
    EXPECT_EQ(RenderPrefs::GetLevelBlackPoint(), 0.0f);
    EXPECT_EQ(RenderPrefs::GetLevelIntensity(), 1.0f);
    EXPECT_EQ(RenderPrefs::GetLevelWhitePoint(), 1.0f);
}

TEST_F(RenderPrefsTest, EnumTextsConvertExactly)
{
    struct Case
    {
        MetaClassDescription* (*describe)();
        const char* text;
        int32_t value; // -1: unknown
    };
    const Case cases[] = {
        {&GetMetaClassDescription<EnumDOFQualityLevel>, "eDofQualityLevelDisabled", 3},
        {&GetMetaClassDescription<EnumDOFQualityLevel>, "eDOFQualityLevelDisabled", -1},
        {&GetMetaClassDescription<EnumDOFQualityLevel>, "eDOFQualityLevelHigh", 2},
        {&GetMetaClassDescription<EnumBokehQualityLevel>, "eBokehQualityLevelMedium", 1},
        {&GetMetaClassDescription<EnumBokehQualityLevel>, "eBokehQualityLevelMediu", -1},
        {&GetMetaClassDescription<EnumHBAOQualityLevel>, "eHBAOQualityLevelHighest", 4},
        {&GetMetaClassDescription<EnumHBAOResolution>, "eHBAOResolutionQuarter", 2},
        {&GetMetaClassDescription<EnumHBAOResolution>, "ehbaoresolutionquarter", -1},
    };
    for (const Case& c : cases)
    {
        constexpr int32_t kUntouched = -77;
        int32_t value = kUntouched;
        String text(c.text);
        const int32_t result =
            PerformMetaOperation(&value, c.describe(), nullptr, eMetaOpId_FromString, nullptr, &text);
        EXPECT_EQ(result, c.value >= 0 ? eMetaOp_Succeed : eMetaOp_Fail) << c.text;
        EXPECT_EQ(value, c.value >= 0 ? c.value : kUntouched) << c.text;
        if (c.value >= 0)
        {
            String written;
            EXPECT_EQ(PerformMetaOperation(&value, c.describe(), nullptr, eMetaOpId_ToString, nullptr, &written),
                      eMetaOp_Succeed);
            EXPECT_EQ(written, String(c.text));
        }
    }
    MetaClassDescription* dof = GetMetaClassDescription<EnumDOFQualityLevel>();
    EXPECT_STREQ(dof->GetName().c_str(), "EnumDOFQualityLevel");
    EXPECT_EQ(dof->mFlags & 0x8008u, 0x8008u);
    EXPECT_EQ(dof->mClassSize, 4);
}

TEST_F(RenderPrefsTest, ANaNLevelNeverReplacesTheValue)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    SetPref("Render - Level Intensity", nan);
    EXPECT_EQ(RenderPrefs::GetLevelIntensity(), 1.0f);
    SetPref("Render - Level Intensity", 0.25f);
    EXPECT_EQ(RenderPrefs::GetLevelIntensity(), 0.25f);
    SetPref("Render - Level White Point", -nan);
    EXPECT_EQ(RenderPrefs::GetLevelWhitePoint(), 1.0f);
    SetPref("Render - Level Black Point", std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isinf(RenderPrefs::GetLevelBlackPoint()));
}

TEST_F(RenderPrefsTest, AKeyOfAnotherTypeLeavesTheValueButStaysBound)
{
    const uint32_t generation = GetPostEffectTableGeneration();
    RenderFeatures::Create();
    SetPref("Render - DOF Quality", 3); // an int, not the enum
    EXPECT_EQ(RenderPrefs::GetDOFQuality(), 1);
    SetPref("Enable Brush Outline", String("yes"));
    EXPECT_FALSE(RenderPrefs::IsBrushOutlineEnabled());
    SetPref("Render - Feature Level", 2.0f);
    EXPECT_EQ(RenderPrefs::GetFeatureLevel(), 0);
    EXPECT_EQ(GetPostEffectTableGeneration(), generation + 1); // the creation only
    // The key callback is still there: a value of the right type arrives.
    SetPref("Render - DOF Quality", EnumDOFQualityLevel{{}, 3});
    EXPECT_EQ(RenderPrefs::GetDOFQuality(), 3);
    EXPECT_EQ(GetPostEffectTableGeneration(), generation + 2);
    EXPECT_EQ(GetRenderTargetConstantDesc(eRenderTargetID_NewDofNearH).mWidthScale, 1.0f);
}

TEST_F(RenderPrefsTest, BindingAStoredDefaultRunsNoCallback)
{
    GlobalPrefsObjectBase::ReleaseAll(true);
    RenderFeatures::Create();
    mPrefs.SetKeyValue(Symbol("Render - HBAO Resolution"), EnumHBAOResolution{{}, 1});
    mPrefs.SetKeyValue(Symbol("Legacy Light Limits"), true);
    PropertySet::ProcessModifiedSets();
    const uint32_t generation = GetPostEffectTableGeneration();
    GlobalPrefsObjectBase::ReadAll();
    EXPECT_EQ(GetPostEffectTableGeneration(), generation);
    EXPECT_TRUE(GetRenderConfigSceneCalls().renderFlags.empty());
    // A stored value that differs is taken at binding, with its callback.
    GlobalPrefsObjectBase::ReleaseAll(true);
    mPrefs.SetKeyValue(Symbol("Render - HBAO Resolution"), EnumHBAOResolution{{}, 0});
    PropertySet::ProcessModifiedSets();
    GlobalPrefsObjectBase::ReadAll();
    EXPECT_EQ(RenderPrefs::GetHBAOResolution(), 0);
    EXPECT_EQ(GetPostEffectTableGeneration(), generation + 1);
}

// Stored values the values cannot take, met when the preferences are bound: a NaN, enum names
// written as text (known or not) and a value of another render enum type (these enums lack the
// script-enum flag). Each value keeps its default, nothing is rebuilt, and the keys still follow a
// later value of the right type.
TEST_F(RenderPrefsTest, StoredValuesOfTheWrongKindAreRefusedAtBinding)
{
    GlobalPrefsObjectBase::ReleaseAll(true);
    RenderFeatures::Create();
    mPrefs.SetKeyValue(Symbol("Render - Level Intensity"), std::numeric_limits<float>::quiet_NaN());
    mPrefs.SetKeyValue(Symbol("Render - DOF Quality"), String("eDOFQualityLevelDisabled"));
    mPrefs.SetKeyValue(Symbol("Render - Bokeh Quality"), String("eBokehQualityLevelLow"));
    mPrefs.SetKeyValue(Symbol("Render - HBAO Resolution"), EnumHBAOQualityLevel{{}, 2});
    mPrefs.SetKeyValue(Symbol("Render - Feature Level"), EnumHBAOResolution{{}, 2});
    PropertySet::ProcessModifiedSets();
    const uint32_t generation = GetPostEffectTableGeneration();
    GlobalPrefsObjectBase::ReadAll();
    EXPECT_EQ(RenderPrefs::GetLevelIntensity(), 1.0f);
    EXPECT_EQ(RenderPrefs::GetDOFQuality(), 1);
    EXPECT_EQ(RenderPrefs::GetBokehQuality(), 2);
    EXPECT_EQ(RenderPrefs::GetHBAOResolution(), 1);
    EXPECT_EQ(RenderPrefs::GetFeatureLevel(), 0);
    EXPECT_EQ(GetPostEffectTableGeneration(), generation);
    EXPECT_TRUE(GetRenderConfigSceneCalls().renderFlags.empty());
    EXPECT_EQ(GetRenderTargetConstantDesc(eRenderTargetID_HBAO).mWidthScale, 0.5f);

    SetPref("Render - Level Intensity", 0.5f);
    SetPref("Render - DOF Quality", EnumDOFQualityLevel{{}, 3});
    SetPref("Render - HBAO Resolution", EnumHBAOResolution{{}, 2});
    EXPECT_EQ(RenderPrefs::GetLevelIntensity(), 0.5f);
    EXPECT_EQ(RenderPrefs::GetDOFQuality(), 3);
    EXPECT_EQ(RenderPrefs::GetHBAOResolution(), 2);
    EXPECT_EQ(GetPostEffectTableGeneration(), generation + 2);
}

TEST_F(RenderPrefsTest, ChangingHBAOResolutionRebuildsTheTablesOnce)
{
    RenderFeatures::Create();
    EXPECT_EQ(GetRenderTargetConstantDesc(eRenderTargetID_HBAO).mWidthScale, 0.5f);
    const uint32_t generation = GetPostEffectTableGeneration();
    SetPref("Render - HBAO Resolution", EnumHBAOResolution{{}, 2});
    EXPECT_EQ(GetPostEffectTableGeneration(), generation + 1);
    EXPECT_EQ(GetRenderTargetConstantDesc(eRenderTargetID_HBAO).mWidthScale, 0.25f);
    EXPECT_EQ(GetRenderTargetConstantDesc(eRenderTargetID_HBAO).mHeightScale, 0.25f);
}

TEST_F(RenderPrefsTest, EachChangeReappliesItsSetting)
{
    RenderFeatures::Create();
    struct Case
    {
        const char* key;
        void (*set)(RenderPrefsTest&, const char*);
        uint32_t rebuilds;
        std::vector<uint32_t> renderFlags;
        std::vector<uint32_t> lights;
        int32_t textLayouts;
    };
    const auto flip = [](RenderPrefsTest& t, const char* key) { t.SetPref(key, true); };
    const auto clear = [](RenderPrefsTest& t, const char* key) { t.SetPref(key, false); };
    const Case cases[] = {
        {"Render - Bokeh Quality",
         [](RenderPrefsTest& t, const char* k) {
             t.SetPref(k, EnumBokehQualityLevel{{}, 0});
         },
         1,
         {},
         {},
         0},
        {"Render - HBAO Quality",
         [](RenderPrefsTest& t, const char* k) {
             t.SetPref(k, EnumHBAOQualityLevel{{}, 0});
         },
         1,
         {},
         {},
         0},
        {"Render - HBAO Blur Downsampled", flip, 1, {}, {}, 0},
        {"Render - Feature Level", [](RenderPrefsTest& t, const char* k) { t.SetPref(k, 1); }, 0, {0x1FF}, {}, 0},
        {"Legacy Light Limits", clear, 0, {0x48}, {}, 0},
        {"Legacy Use Default Lighting Group", clear, 0, {}, {3}, 0},
        {"Text Leading Fix", flip, 0, {}, {}, 1},
        {"Enable V-Sync", clear, 0, {}, {}, 0},
        {"Force Load Full Textures", flip, 0, {}, {}, 0},
        {"Use Legacy DOF", clear, 0, {}, {}, 0},
    };
    for (const Case& c : cases)
    {
        GetRenderConfigSceneCalls() = RenderConfigSceneCalls();
        const uint32_t generation = GetPostEffectTableGeneration();
        c.set(*this, c.key);
        EXPECT_EQ(GetPostEffectTableGeneration() - generation, c.rebuilds) << c.key;
        EXPECT_EQ(GetRenderConfigSceneCalls().renderFlags, c.renderFlags) << c.key;
        EXPECT_EQ(GetRenderConfigSceneCalls().lightInvalidations, c.lights) << c.key;
        EXPECT_EQ(GetRenderConfigSceneCalls().textLayoutInvalidations, c.textLayouts) << c.key;
    }
    EXPECT_EQ(RenderPrefs::GetFeatureLevel(), 1);
    EXPECT_FALSE(RenderPrefs::GetLegacyLightLimits());
    EXPECT_FALSE(RenderPrefs::GetLegacyUseDefaultLightingGroup());
    EXPECT_TRUE(RenderPrefs::GetTextLeadingFix());
    EXPECT_TRUE(RenderPrefs::GetForceLoadFullTextures());
    EXPECT_FALSE(RenderPrefs::UseLegacyDOF());
    EXPECT_EQ(RenderPrefs::GetBokehQuality(), 0);
}

TEST_F(RenderPrefsTest, DOFQualitySetToItsOwnValueRebuildsNothingAndAChangeRebuildsOnce)
{
    RenderFeatures::Create();
    ASSERT_EQ(RenderPrefs::GetDOFQuality(), 1);
    const uint32_t generation = GetPostEffectTableGeneration();
    SetPref("Render - DOF Quality", EnumDOFQualityLevel{{}, 1});
    EXPECT_EQ(GetPostEffectTableGeneration(), generation);
    SetPref("Render - DOF Quality", EnumDOFQualityLevel{{}, 2});
    EXPECT_EQ(GetPostEffectTableGeneration(), generation + 1);
    EXPECT_EQ(RenderPrefs::GetDOFQuality(), 2);
}

TEST_F(RenderPrefsTest, RebuildCallbacksWaitForTheFeatureTable)
{
    const uint32_t generation = GetPostEffectTableGeneration();
    SetPref("Render - DOF Quality", EnumDOFQualityLevel{{}, 0});
    EXPECT_EQ(RenderPrefs::GetDOFQuality(), 0);
    EXPECT_EQ(GetPostEffectTableGeneration(), generation);
}
} // namespace
