// A legacy text object in an open scene through the whole frame build: the scene camera's view
// hands it its alpha pass, where its glyph draw (vertex format 9) and frame (format 1) land and
// from where the recording device's execution issues them.

#include "render/frame/FrameGraphFixture.h"

#include "TextTestSupport.h"
#include "render/RenderFrameUpdateList.h"
#include "render/StaticRenderResources.h"
#include "render/effects/EffectProgramProvider.h"
#include "render/effects/EffectTechniqueTables.h"
#include "render/effects/QXEffectCache.h"
#include "render/frame/DebugDraw.h"
#include "render/frame/RenderGraphRecords.h"
#include "render/materials/GFXPlatformFormat.h"
#include "scene/SceneTestSupport.h"
#include "scene/camera/Camera.h"
#include "scene/light/EnvLightShadowCache.h"
#include "scene/render/RenderFrameBuild.h"
#include "text/LegacyText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace LegacyTextFlags;

class LegacyTextFrameBuildTest : public FrameGraphFixture
{
protected:
    void SetUp() override
    {
        FrameGraphFixture::SetUp();
        ASSERT_FALSE(RenderFeatures::Exists());
        RenderFeatures::Create();
        RenderFeatures::SetQualityLevel(1);
        Scene::SetLegacyChoreCameraLayers(true);
        GetRenderFrameBuildSettings() = RenderFrameBuildSettings();
        BuildRenderTechniqueTables();
        QXEffectCache::Destroy();
        ASSERT_TRUE(QXEffectCache::CreateEffectCache());
        EffectProgramProvider provider;
        provider.mTypes[kEffectType_SceneSimple].mParameterMask.Set(0);
        provider.mTypes[kEffectType_SceneSimpleTexture].mParameterMask.Set(0);
        SetEffectProgramProvider(&provider);
        ASSERT_TRUE(CreateStaticTextures());

        mpScene = mScenes.Make("legacy_text.scene", 0, 0);
        mpScene->mbAfterEffectsEnabled = true;
        mpScene->InsertIntoOpenScenes();
        mCamera.SetPositionAndTarget(Vector3(0, 1, -5), Vector3(0, 1, 5));
        mpScene->FindOrCreateCameraLayer("legacy_text.scene", 0);
        mpScene->ActivateCamera(&mCamera);

        mpText = std::make_unique<RenderObject_Text>(mpScene);
        mpText->mhFont = F10();
        mpText->mLayout.mFlags = kCentred | kMiddle | kBackground;
        mpText->mLayout.mMaxLines = 0;
        mpText->mOffset = Vector3(0.0f, 1.0f, 0.0f);
        mpText->SetTextString(String("Hello"));
    }
    void TearDown() override
    {
        mpText.reset();
        mpGraph.reset();
        mpUpdates.reset();
        mBuildHeap.Reset();
        mScenes = scenetest::SceneHolder();
        GetRenderFrameBuildSettings() = RenderFrameBuildSettings();
        ReleaseStaticTextures();
        SetEffectProgramProvider(nullptr);
        QXEffectCache::Destroy();
        RenderFeatures::Destroy();
        ReleaseEnvLightShadowCache();
        FrameGraphFixture::TearDown();
    }

    bool Build()
    {
        mpUpdates = std::make_unique<RenderFrameUpdateList>(&mHeap, nullptr, kFrame, 0);
        mpGraph = std::make_unique<RenderFrameGraph>(mHeap, kFrame, mpUpdates.get());
        const bool visible = BuildRenderFrame(*mpGraph, mTargets, mBuildHeap, 1.0f / 30.0f);
        mBuildHeap.Reset();
        return visible;
    }
    // The draws of every view's alpha pass, each pass's in the order they were made.
    std::vector<const DrawCall*> AlphaDraws() const
    {
        std::vector<const DrawCall*> draws;
        for (const RenderView* view = mpGraph->GetViews().mpHead; view != nullptr; view = view->mpNextInFrame)
        {
            const RenderPass* pass = view->GetPass(6);
            if (pass == nullptr)
                continue;
            std::vector<const DrawCall*> own;
            for (const DrawCall* draw = pass->mRecords.mpDraws; draw != nullptr; draw = draw->mpNext)
                own.insert(own.begin(), draw);
            draws.insert(draws.end(), own.begin(), own.end());
        }
        return draws;
    }
    bool ExecuteBuilt()
    {
        if (!UpdateFrameTargets(mTable, mHeap, mTargets, kFrame))
            return false;
        mTable.RegisterTextureViews();
        mTable.ResetUses();
        RenderFrameGraph::ExecuteContext context;
        context.mpFrameTargets = &mTable;
        context.mpObserver = &mObserver;
        return mpGraph->Execute(context);
    }

    LinearHeap mBuildHeap{0x80000, -1, eMiscAlloc};
    std::unique_ptr<RenderFrameUpdateList> mpUpdates;
    std::unique_ptr<RenderFrameGraph> mpGraph;
    scenetest::SceneHolder mScenes;
    Camera mCamera;
    Scene* mpScene = nullptr;
    std::unique_ptr<RenderObject_Text> mpText;
};
} // namespace

TEST_F(LegacyTextFrameBuildTest, TheSceneViewsAlphaPassDrawsTheFrameThenTheGlyphs)
{
    ASSERT_TRUE(Build());
    const std::vector<const DrawCall*> draws = AlphaDraws();
    ASSERT_EQ(draws.size(), 2u);
    ASSERT_NE(draws[0]->mpGeometry, nullptr);
    EXPECT_EQ(draws[0]->mpGeometry, mpText->mpFrameVertexState.Get());
    EXPECT_EQ(draws[0]->mCount, 14u);
    // Format 1: a 2D position; format 9: a 3D position and page coordinates.
    EXPECT_EQ(draws[0]->mpGeometry->mAttributeCount, 1u);
    EXPECT_EQ(draws[0]->mpGeometry->mAttributes[0].mFormat, int32_t(eGFXPlatformFormat_F32x2));
    EXPECT_EQ(draws[1]->mpGeometry, mpText->mpGlyphVertexState.Get());
    EXPECT_EQ(draws[1]->mCount, 10u);
    EXPECT_EQ(draws[1]->mpGeometry->mAttributeCount, 2u);
    EXPECT_EQ(draws[1]->mpGeometry->mAttributes[0].mFormat, int32_t(eGFXPlatformFormat_F32x3));
    EXPECT_EQ(draws[1]->mpGeometry->mAttributes[1].mFormat, int32_t(eGFXPlatformFormat_F32x2));
    EXPECT_EQ(draws[1]->mpGeometry->mAttributes[1].mAttribute, int32_t(eGFXPlatformAttribute_TexCoord));
    EXPECT_FALSE(mpText->mbVerticesPending);

    // Execution issues both, by their keys, the frame first.
    ASSERT_TRUE(ExecuteBuilt());
    const std::string frameKey = LoggingObserver::Key("draw", draws[0]->mSortKey);
    const std::string glyphKey = LoggingObserver::Key("draw", draws[1]->mSortKey);
    const auto& issued = mObserver.mIssued;
    const auto frameAt = std::find(issued.begin(), issued.end(), frameKey);
    const auto glyphAt = std::find(issued.begin(), issued.end(), glyphKey);
    ASSERT_NE(frameAt, issued.end());
    ASSERT_NE(glyphAt, issued.end());
    EXPECT_LT(frameAt, glyphAt);
}

TEST_F(LegacyTextFrameBuildTest, AHiddenTextAddsNoDrawToTheFrame)
{
    mpText->mbDraw = false;
    ASSERT_TRUE(Build());
    EXPECT_TRUE(AlphaDraws().empty());
}
