// Depth of field and the final colour pass: the legacy blur chain picked by the scene's strongest
// blur, the new depth of field with its quality bit (or none at quality 3), the final pass's
// features from the scene's switches, and the final pass running when the depth-of-field steps fail.

#include "PostEffectPassFixture.h"

#include "render/config/RenderFeatures.h"
#include "render/config/RenderOptionFlags.h"
#include "render/effects/EffectFeature.h"

namespace depth_of_field_passes_test
{
constexpr int32_t kColourTarget = eRenderTargetID_BackBufferRGBM;

constexpr uint64_t Bit(EffectFeature feature)
{
    return uint64_t{1} << FeatureIndex(feature);
}

class DepthOfFieldPassesTest : public PostEffectPassFixture
{
protected:
    void SetUp() override
    {
        PostEffectPassFixture::SetUp();
        mbFeaturesExisted = RenderFeatures::Exists();
        if (!mbFeaturesExisted)
            RenderFeatures::Create();
        mSavedLevel = RenderFeatures::GetQualityLevel();
        RenderFeatures::SetQualityLevel(eRenderQuality_High);
        mbDOFWasOn = RenderFeatures::IsEnabled(eRenderFeature_DOF);
        RenderFeatures::SetFeatureEnabled(eRenderFeature_DOF, true);
        BuildPostEffectTable(0);
        mSavedOptions = GetRenderOptionFlags();
    }
    void TearDown() override
    {
        SetRenderOptionFlags(mSavedOptions);
        RenderFeatures::SetFeatureEnabled(eRenderFeature_DOF, mbDOFWasOn);
        RenderFeatures::SetQualityLevel(mSavedLevel);
        if (!mbFeaturesExisted)
            RenderFeatures::Destroy();
        BuildPostEffectTable(0);
        PostEffectPassFixture::TearDown();
    }

    // The features of the final colour pass's program, and that pass.
    static const RenderPass* FinalPass(const RenderView& view)
    {
        const std::vector<RenderPass*> passes = PassesOf(view);
        return passes.empty() ? nullptr : passes.back();
    }
    static uint64_t FinalFeatures(const RenderView& view)
    {
        const RenderPass* pass = FinalPass(view);
        if (pass == nullptr || pass->mRecords.mpDraws == nullptr || pass->mRecords.mpDraws->mpProgramSet == nullptr)
            return ~uint64_t{0};
        return pass->mRecords.mpDraws->mpProgramSet->mpSet->mStaticSet;
    }
    static RenderView* DepthOfFieldView(const RenderView& view)
    {
        for (RenderView* sub : SubViewsOf(view))
            if (std::string(sub->mpName) == "Depth-of-Field")
                return sub;
        return nullptr;
    }

    bool mbFeaturesExisted = false;
    bool mbDOFWasOn = false;
    int32_t mSavedLevel = 0;
    uint32_t mSavedOptions = 0;
};

constexpr uint64_t kDOFBits = Bit(EffectFeature::POST_DEPTH_OF_FIELD_1X) | Bit(EffectFeature::POST_DEPTH_OF_FIELD_2X) |
                              Bit(EffectFeature::POST_DEPTH_OF_FIELD_3X) | Bit(EffectFeature::POST_NEW_DEPTH_OF_FIELD) |
                              Bit(EffectFeature::POST_NEW_DEPTH_OF_FIELD_LOW_QUALITY) |
                              Bit(EffectFeature::POST_NEW_DEPTH_OF_FIELD_MEDIUM_QUALITY) |
                              Bit(EffectFeature::POST_NEW_DEPTH_OF_FIELD_HIGH_QUALITY) | Bit(EffectFeature::POST_BOKEH);

TEST_F(DepthOfFieldPassesTest, TheLegacyBlurFollowsTheScenesStrongestBlur)
{
    WriteTargets({kColourTarget});
    const struct
    {
        float nearMax, farMax;
        bool cameraDOF;
        int32_t blurTarget;
        uint64_t bit;
    } cases[] = {
        {0.2f, 0.7f, false, eRenderTargetID_DofBlur3x, Bit(EffectFeature::POST_DEPTH_OF_FIELD_3X)},
        {0.65f, 0.2f, false, eRenderTargetID_DofBlur2x, Bit(EffectFeature::POST_DEPTH_OF_FIELD_2X)},
        {0.1f, 0.32f, false, eRenderTargetID_DofBlur1x, Bit(EffectFeature::POST_DEPTH_OF_FIELD_1X)},
        // With the camera's depth of field on, the strength is still the scene's.
        {0.66f, 0.0f, true, eRenderTargetID_DofBlur3x, Bit(EffectFeature::POST_DEPTH_OF_FIELD_3X)},
    };
    for (const auto& c : cases)
    {
        sSettings = PostEffectSceneSettings{};
        sSettings.mbDOF = !c.cameraDOF;
        sSettings.mbCameraDOF = c.cameraDOF;
        sSettings.mDOFNearMax = c.nearMax;
        sSettings.mDOFFarMax = c.farMax;
        RenderView* view = AddView("Legacy");
        ASSERT_TRUE(RenderDepthOfField(mGraph, *view, mTargets, false)) << c.farMax;
        RenderView* dof = DepthOfFieldView(*view);
        ASSERT_NE(dof, nullptr);
        const std::vector<RenderPass*> blur = PassesOf(*dof);
        ASSERT_FALSE(blur.empty());
        EXPECT_EQ(blur.back()->mParams.mTargets.mColor[0].mID, c.blurTarget) << c.nearMax << " " << c.farMax;
        EXPECT_STREQ(FinalPass(*view)->mpName, "Post Effect \"FX_PostColor\", pass 0");
        EXPECT_EQ(FinalFeatures(*view) & kDOFBits, c.bit) << c.nearMax << " " << c.farMax;
    }
}

TEST_F(DepthOfFieldPassesTest, DOFQualityDisabledAddsNoDepthOfFieldButTheFinalPassRuns)
{
    SetPref("Use Legacy DOF", false);
    SetPref("Render - DOF Quality", EnumDOFQualityLevel{{}, 3});
    WriteTargets({kColourTarget, eRenderTargetID_AlphaMeshLinearDepth});
    sSettings.mbDOF = true;
    sSettings.mDOFNearMax = 0.2f;
    sSettings.mDOFFarMax = 0.7f;
    ASSERT_TRUE(RenderDepthOfField(mGraph, *mpView, mTargets, false));
    RenderView* dof = DepthOfFieldView(*mpView);
    ASSERT_NE(dof, nullptr);
    EXPECT_TRUE(PassesOf(*dof).empty());
    EXPECT_STREQ(FinalPass(*mpView)->mpName, "Post Effect \"FX_PostColor\", pass 0");
    EXPECT_EQ(FinalFeatures(*mpView) & kDOFBits, 0u);
}

TEST_F(DepthOfFieldPassesTest, TheNewDepthOfFieldRunsItsFourStepsWithTheQualityBit)
{
    SetPref("Use Legacy DOF", false);
    const struct
    {
        int32_t quality;
        uint32_t options;
        const char* prepare;
        uint64_t qualityBit;
    } cases[] = {
        {0, kRenderOptionNewDOFAllowed, "Post Effect \"FX_NewDepthOfFieldPrepareAndMerge\", pass 0",
         Bit(EffectFeature::POST_NEW_DEPTH_OF_FIELD_LOW_QUALITY)},
        {1, kRenderOptionNewDOFAllowed | kRenderOptionNewDOFPrepareOnly,
         "Post Effect \"FX_NewDepthOfFieldPrepare\", pass 0",
         Bit(EffectFeature::POST_NEW_DEPTH_OF_FIELD_MEDIUM_QUALITY)},
        {2, kRenderOptionNewDOFAllowed, "Post Effect \"FX_NewDepthOfFieldPrepareAndMerge\", pass 0",
         Bit(EffectFeature::POST_NEW_DEPTH_OF_FIELD_HIGH_QUALITY)},
    };
    for (const auto& c : cases)
    {
        SetPref("Render - DOF Quality", EnumDOFQualityLevel{{}, c.quality});
        SetRenderOptionFlags(c.options);
        // Each case in a frame of its own: the steps' targets are not written yet.
        LinearHeap heap{0x10000, -1, eMiscAlloc};
        RenderFrameTargets targets{heap};
        RenderFrameGraph graph{heap, kFrame, nullptr};
        RenderSceneRecord* record = graph.AddEmptySceneRecord();
        record->mpScene = mpRecord->mpScene;
        RenderView* view = graph.AddView(*record, RenderViewParams{});
        for (int32_t id : {kColourTarget, int32_t(eRenderTargetID_AlphaMeshLinearDepth)})
        {
            RenderPassParams scene(5);
            scene.mTargets.mColor[0].mID = id;
            ASSERT_NE(view->AddPass(scene, targets), nullptr);
        }
        sSettings = PostEffectSceneSettings{};
        sSettings.mbCameraDOF = true;
        sSettings.mCameraDOFNearMax = 0.5f;

        ASSERT_TRUE(RenderDepthOfField(graph, *view, targets, false)) << c.quality;
        RenderView* dof = DepthOfFieldView(*view);
        ASSERT_NE(dof, nullptr);
        const std::vector<RenderPass*> steps = PassesOf(*dof);
        ASSERT_EQ(steps.size(), 4u) << c.quality;
        EXPECT_STREQ(steps[0]->mpName, c.prepare);
        EXPECT_EQ(steps[1]->mParams.mTargets.mColor[0].mID, eRenderTargetID_NewDepthOfFieldHalf);
        EXPECT_EQ(steps[2]->mParams.mTargets.mColor[1].mID, eRenderTargetID_NewDofFarH1x);
        EXPECT_EQ(steps[3]->mParams.mTargets.mColor[0].mID, eRenderTargetID_NewDofNearV);
        EXPECT_EQ(FinalFeatures(*view) & kDOFBits, c.qualityBit | Bit(EffectFeature::POST_NEW_DEPTH_OF_FIELD))
            << c.quality;
    }
}

TEST_F(DepthOfFieldPassesTest, FailedDepthOfFieldStepsLeaveTheFinalPassWithoutTheNewDepthOfFieldBit)
{
    SetPref("Use Legacy DOF", false);
    // The merging prepare step reads the alpha meshes' linear depth, which nothing wrote.
    WriteTargets({kColourTarget});
    sSettings.mbDOF = true;
    sSettings.mDOFFarMax = 0.5f;
    ASSERT_TRUE(RenderDepthOfField(mGraph, *mpView, mTargets, true));
    // The quality the steps were asked at (medium, the preference's default) stays; the new depth
    // of field's own bit does not come.
    EXPECT_EQ(FinalFeatures(*mpView) & kDOFBits, Bit(EffectFeature::POST_NEW_DEPTH_OF_FIELD_MEDIUM_QUALITY));
    EXPECT_EQ(FinalPass(*mpView)->mParams.mbBackBuffer, 1);

    // Without a depth of field wanted (the new one needs a strength), nothing is tried at all.
    sSettings.mDOFFarMax = 0.0f;
    RenderView* view = AddView("Unwanted");
    ASSERT_TRUE(RenderDepthOfField(mGraph, *view, mTargets, false));
    EXPECT_TRUE(PassesOf(*DepthOfFieldView(*view)).empty());
}

TEST_F(DepthOfFieldPassesTest, TheFinalPassTakesItsFeaturesFromTheScenesSwitches)
{
    RenderFeatures::SetFeatureEnabled(eRenderFeature_DOF, false);
    WriteTargets({kColourTarget});
    const uint64_t tonemap = Bit(EffectFeature::POST_TONEMAP);
    const struct
    {
        void (*set)(PostEffectSceneSettings&);
        uint64_t expected;
    } cases[] = {
        {[](PostEffectSceneSettings&) {}, 0},
        {[](PostEffectSceneSettings& s) { s.mbTonemap = true; }, tonemap},
        {[](PostEffectSceneSettings& s) { s.mbTonemap = true, s.mTonemapIntensity = 0.02f; },
         tonemap | Bit(EffectFeature::POST_TONEMAP_INTENSITY)},
        {[](PostEffectSceneSettings& s) { s.mbTonemap = true, s.mTonemapIntensity = 0.01f; }, tonemap},
        {[](PostEffectSceneSettings& s) {
             s.mbTonemap = true, s.mTonemapType = kTonemapTypeFilmic, s.mbTonemapDOF = true;
         },
         tonemap | Bit(EffectFeature::POST_TONEMAP_FILMIC) | Bit(EffectFeature::POST_TONEMAP_DOF)},
        {[](PostEffectSceneSettings& s) { s.mbTonemapDOF = true; }, 0},
        {[](PostEffectSceneSettings& s) { s.mbTonemapRGB = true, s.mbTonemapRGBDOF = true; },
         Bit(EffectFeature::POST_TONEMAP_RGB) | Bit(EffectFeature::POST_TONEMAP_DOF)},
        {[](PostEffectSceneSettings& s) { s.mbLevels = true; }, 0},
        {[](PostEffectSceneSettings& s) { s.mbLevels = true, s.mLevelsIntensity = 0.5f; },
         Bit(EffectFeature::POST_LEVELS)},
        {[](PostEffectSceneSettings& s) { s.mLevelsBlackPoint = 0.1f; }, 0},
        {[](PostEffectSceneSettings& s) { s.mbRadialBlur = true, s.mbVignetteTint = true; },
         Bit(EffectFeature::POST_RADIAL_BLUR) | Bit(EffectFeature::POST_VIGNETTE_TINT)},
    };
    int index = 0;
    for (const auto& c : cases)
    {
        sSettings = PostEffectSceneSettings{};
        c.set(sSettings);
        RenderView* view = AddView("Final");
        ASSERT_TRUE(RenderDepthOfField(mGraph, *view, mTargets, false)) << index;
        EXPECT_EQ(DepthOfFieldView(*view), nullptr);
        EXPECT_EQ(FinalFeatures(*view), c.expected) << index;
        ++index;
    }
}
} // namespace depth_of_field_passes_test
