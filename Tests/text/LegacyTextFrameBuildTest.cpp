// A legacy text object in an open scene through the whole frame build: the scene camera's view
// hands it its alpha pass, where its glyph draw (vertex format 9) and frame (format 1) land and
// from where the recording device's execution issues them.

#include "render/frame/FrameGraphFixture.h"

#include "TextTestSupport.h"
#include "render/RenderFrameUpdateList.h"
#include "render/StaticRenderResources.h"
#include "render/effects/EffectParameterGroup.h"
#include "render/effects/EffectProgramProvider.h"
#include "render/effects/EffectTechniqueTables.h"
#include "render/effects/QXEffectCache.h"
#include "render/frame/DebugDraw.h"
#include "render/frame/RenderGraphRecords.h"
#include "render/materials/GFXPlatformFormat.h"
#include "scene/SceneTestSupport.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"
#include "scene/camera/Camera.h"
#include "scene/light/EnvLightShadowCache.h"
#include "scene/render/RenderFrameBuild.h"
#include "scene/select/Selectable.h"
#include "text/LegacyText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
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
        // Uniform blocks then live on the frame heap, where the test reads them back.
        mpContext->mCapabilityBits |= 1u << kEmulatedUniformBuffersCapability;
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
        // The scene camera on an agent at (0, 1, -5), looking along +z at the texts' agents.
        Agent* cameraAgent = scenetest::SceneHolder::AddAgentAt(mpScene, "TextCamera", Vector3(0.0f, 1.0f, -5.0f));
        ASSERT_NE(cameraAgent, nullptr);
        auto* camera = new Camera();
        ASSERT_TRUE(cameraAgent->GetNode()->AddObjData(Symbol(), camera));
        camera->BindToAgent(cameraAgent);
        camera->SetFOV(60.0f);
        mpScene->FindOrCreateCameraLayer("legacy_text.scene", 0);
        mpScene->ActivateCamera(camera);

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

// The anchor is the agent's place plus the offset; top aligned, the top of the agent's selection
// box. Each of these texts sits where a text on a bare agent at (0, 3, 0) sits.
TEST_F(LegacyTextFrameBuildTest, TheAnchorIsTheAgentPlusTheOffsetOrTheTopOfItsSelectionBox)
{
    const auto textOn = [this](const char* name, const Vector3& position, const Vector3& offset) {
        Agent* agent = scenetest::SceneHolder::AddAgentAt(mpScene, name, position);
        EXPECT_NE(agent, nullptr);
        auto text = std::make_unique<RenderObject_Text>(mpScene);
        text->mhFont = F10();
        text->mLayout.mFlags = kCentred | kTop;
        text->mLayout.mMaxLines = 0;
        text->mpAgent = agent;
        text->mOffset = offset;
        text->SetTextString(String("Hi"));
        return std::make_pair(agent, std::move(text));
    };
    mpText.reset();
    auto bare = textOn("Bare", Vector3(0.0f, 3.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f));
    auto offset = textOn("Offset", Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 2.0f, 0.0f));
    auto boxed = textOn("Boxed", Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f));
    auto* selectable = new Selectable();
    selectable->mBoundingBox.mMin = Vector3(-0.5f, 0.0f, -0.5f);
    selectable->mBoundingBox.mMax = Vector3(0.5f, 2.0f, 0.5f);
    ASSERT_TRUE(boxed.first->GetNode()->AddObjData(Symbol(), selectable));

    ASSERT_TRUE(Build());
    const std::vector<const DrawCall*> draws = AlphaDraws();
    const auto originOf = [&draws](const RenderObject_Text& text) {
        for (const DrawCall* draw : draws)
            if (draw->mpGeometry != nullptr && draw->mpGeometry == text.mpGlyphVertexState.Get())
            {
                const EffectParameterGroup* group = nullptr;
                for (const DrawParameters* list = &draw->mParameters; list != nullptr && group == nullptr;
                     list = list->mpNext)
                    if (list->mpGroup != nullptr && list->mpGroup->FindIndex(3) >= 0)
                        group = list->mpGroup;
                const uint32_t* slot = group != nullptr ? group->FindSlot(3) : nullptr;
                if (slot != nullptr)
                {
                    const float* object = GetSlotPointer<const float>(slot, 0);
                    return Vector2(object[3], object[7]);
                }
            }
        ADD_FAILURE() << "no glyph draw";
        return Vector2(-1.0f, -1.0f);
    };
    const Vector2 expected = originOf(*bare.second);
    EXPECT_GT(expected.y, 450.0f / 2.0f); // above the centre of the screen
    const Vector2 withOffset = originOf(*offset.second);
    const Vector2 withBox = originOf(*boxed.second);
    EXPECT_NEAR(withOffset.x, expected.x, 0.001f);
    EXPECT_NEAR(withOffset.y, expected.y, 0.001f);
    EXPECT_NEAR(withBox.x, expected.x, 0.001f);
    EXPECT_NEAR(withBox.y, expected.y, 0.001f);
}
