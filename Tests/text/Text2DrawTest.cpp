// The markup text object in an open scene through the whole frame build: the scene camera's view
// hands it its pass, where its background (vertex format 1) and its glyph batches (format 11, with
// the vertex-colour programs) land, revealed batch by batch, and from where the recording device's
// execution issues them. Also the placement on the virtual screen and the render state.

#include "render/frame/FrameGraphFixture.h"

#include "TextTestSupport.h"
#include "core/math/Matrix4.h"
#include "render/RenderFrameUpdateList.h"
#include "render/StaticRenderResources.h"
#include "render/config/RenderDevice.h"
#include "render/effects/EffectParameterGroup.h"
#include "render/effects/EffectProgramProvider.h"
#include "render/effects/EffectTechniqueTables.h"
#include "render/effects/QXEffectCache.h"
#include "render/frame/DebugDraw.h"
#include "render/frame/RenderGraphRecords.h"
#include "render/materials/GFXPlatformFormat.h"
#include "render/states/BlendModes.h"
#include "scene/SceneTestSupport.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"
#include "scene/camera/Camera.h"
#include "scene/light/EnvLightShadowCache.h"
#include "scene/render/RenderFrameBuild.h"
#include "text/RenderObject_Text2.h"
#include "text/Text2Draw.h"
#include "text/Text2Placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using T2 = RenderObject_Text2;

class Text2DrawTest : public FrameGraphFixture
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
        for (int32_t type : {kEffectType_SceneSimple, kEffectType_SceneSimpleTexture, kEffectType_SceneText,
                             kEffectType_SceneSimpleTextureAlphaOnly})
            provider.mTypes[type].mParameterMask.Set(0);
        SetEffectProgramProvider(&provider);
        ASSERT_TRUE(CreateStaticTextures());

        mpScene = mScenes.Make("text2_draw.scene", 0, 0);
        mpScene->mbAfterEffectsEnabled = true;
        mpScene->InsertIntoOpenScenes();
        // The scene camera on an agent at (0, 1, -5), looking along +z at the text's agent.
        Agent* cameraAgent = scenetest::SceneHolder::AddAgentAt(mpScene, "Text2Camera", Vector3(0.0f, 1.0f, -5.0f));
        ASSERT_NE(cameraAgent, nullptr);
        auto* camera = new Camera();
        ASSERT_TRUE(cameraAgent->GetNode()->AddObjData(Symbol(), camera));
        camera->BindToAgent(cameraAgent);
        camera->SetFOV(60.0f);
        camera->SetNearClip(0.1f);
        camera->SetFarClip(100.0f);
        mpScene->FindOrCreateCameraLayer("text2_draw.scene", 0);
        mpScene->ActivateCamera(camera);
        mpCamera = camera;

        mpAgent = scenetest::SceneHolder::AddAgentAt(mpScene, "Text2Agent", Vector3(0.0f, 1.0f, 0.0f));
        ASSERT_NE(mpAgent, nullptr);
        // The second font must be in the cache before the markup names it.
        ASSERT_FALSE(F10Field().IsNull());
        mpText = MakeText(mpAgent, "AB^font:F10Field^CDEFG");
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

    // A left-justified F10 text on the agent, flat on the screen, with its background.
    std::unique_ptr<T2> MakeText(Agent* agent, const char* text)
    {
        auto object = std::make_unique<T2>(mpScene);
        object->mpAgent = agent;
        object->mName = agent->GetNameSymbol();
        object->SetFont(F10());
        object->SetAlignmentHorizontal(EnumHTextAlignmentType{{}, 1});
        object->SetOrientation(EnumTextOrientationType{{}, 0});
        object->SetBackground(true);
        object->SetReferenceScreenSize(Vector2(800.0f, 450.0f));
        object->SetTextString(String(text));
        return object;
    }

    bool Build()
    {
        mpUpdates = std::make_unique<RenderFrameUpdateList>(&mHeap, nullptr, kFrame, 0);
        mpGraph = std::make_unique<RenderFrameGraph>(mHeap, kFrame, mpUpdates.get());
        const bool visible = BuildRenderFrame(*mpGraph, mTargets, mBuildHeap, 1.0f / 30.0f);
        mBuildHeap.Reset();
        return visible;
    }
    // The draws of every view's pass of the type, each pass's in the order they were made.
    std::vector<const DrawCall*> PassDraws(int32_t passType) const
    {
        std::vector<const DrawCall*> draws;
        for (const RenderView* view = mpGraph->GetViews().mpHead; view != nullptr; view = view->mpNextInFrame)
        {
            const RenderPass* pass = view->GetPass(passType);
            if (pass == nullptr)
                continue;
            std::vector<const DrawCall*> own;
            for (const DrawCall* draw = pass->mRecords.mpDraws; draw != nullptr; draw = draw->mpNext)
                own.insert(own.begin(), draw);
            draws.insert(draws.end(), own.begin(), own.end());
        }
        return draws;
    }
    // The draws of the object, in the order they were made.
    std::vector<const DrawCall*> TextDraws(const T2& text, int32_t passType = kText2PassAlpha) const
    {
        std::vector<const DrawCall*> out;
        for (const DrawCall* draw : PassDraws(passType))
        {
            if (draw->mpGeometry == nullptr)
                continue;
            bool ours = text.mpGeometry && draw->mpGeometry == text.mpGeometry->mpBackgroundVertexState.Get();
            if (text.mpGeometry)
                for (const auto& chunk : text.mpGeometry->mGeometries)
                    ours = ours || draw->mpGeometry == chunk->mpVertexState.Get();
            if (ours)
                out.push_back(draw);
        }
        return out;
    }
    static const float* Block(const DrawCall& draw, int32_t type)
    {
        for (const DrawParameters* list = &draw.mParameters; list != nullptr; list = list->mpNext)
            if (list->mpGroup != nullptr && list->mpGroup->FindIndex(type) >= 0)
                if (const uint32_t* slot = list->mpGroup->FindSlot(type))
                    return GetSlotPointer<const float>(slot, 0);
        return nullptr;
    }
    static const QXEffectProgram* Program(int32_t type, uint64_t staticSet)
    {
        uint32_t dynamic = 0;
        SetBlendModePassFlags(1, dynamic);
        return QXEffectCache::GetProgram(nullptr, kFrame, type, staticSet, dynamic, -1);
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
    Agent* mpAgent = nullptr;
    Camera* mpCamera = nullptr;
    std::unique_ptr<T2> mpText;
};
} // namespace

TEST(Text2DrawEffects, TheGlyphEffectTypesAreTheTextOnes)
{
    BuildRenderTechniqueTables();
    EXPECT_STREQ(GetEffectTypeName(kEffectType_SceneText), "SceneText");
    EXPECT_STREQ(GetEffectTypeName(kEffectType_SceneSimpleTextureAlphaOnly), "SceneSimple_Texture_AlphaOnly");
    EXPECT_STREQ(GetEffectTypeName(kEffectType_SceneSimpleTexture), "SceneSimple_Texture");
    EXPECT_STREQ(GetEffectTypeName(kEffectType_SceneSimple), "SceneSimple");
}

// The background first, in its one colour, then one draw per font's batch: the coverage glyphs with
// the textured program and the distance-field ones with the text program, both in format 11 with
// vertex colours, each drawing its own quads of the one buffer.
TEST_F(Text2DrawTest, TheSceneViewDrawsTheBackgroundThenEachFontsGlyphQuads)
{
    ASSERT_TRUE(Build());
    ASSERT_NE(mpText->mpGeometry, nullptr);
    ASSERT_EQ(mpText->mpGeometry->mGeometries.size(), 1u);
    const TextGeometry& chunk = *mpText->mpGeometry->mGeometries[0];
    const std::vector<const DrawCall*> draws = TextDraws(*mpText);
    ASSERT_EQ(draws.size(), 3u);

    const DrawCall& background = *draws[0];
    EXPECT_EQ(background.mpProgramSet, Program(kEffectType_SceneSimple, 0));
    EXPECT_EQ(background.mpIndexBuffer, GetStaticBevelRectIndexBuffer());
    EXPECT_EQ(background.mCount, 14u);
    EXPECT_EQ(background.mMaxVertex, 11u);
    ASSERT_EQ(background.mpGeometry->mAttributeCount, 1u);
    EXPECT_EQ(background.mpGeometry->mAttributes[0].mFormat, int32_t(eGFXPlatformFormat_F32x2));

    const QXEffectProgram* coverage = Program(kEffectType_SceneSimpleTexture, kText2GlyphStaticFeatures);
    const QXEffectProgram* field = Program(kEffectType_SceneText, kText2GlyphStaticFeatures);
    ASSERT_NE(coverage, nullptr);
    EXPECT_NE(coverage, Program(kEffectType_SceneSimpleTexture, 0)) << "the glyphs ask with vertex colours";
    EXPECT_EQ(draws[1]->mpProgramSet, coverage);
    EXPECT_EQ(draws[2]->mpProgramSet, field);
    for (const DrawCall* draw : {draws[1], draws[2]})
    {
        EXPECT_EQ(draw->mpGeometry, chunk.mpVertexState.Get());
        EXPECT_EQ(draw->mpIndexBuffer, GetStaticQuadIndexBuffer());
        EXPECT_EQ(draw->mMaxVertex, uint16_t(chunk.mVertexCount - 1));
        ASSERT_EQ(draw->mpGeometry->mAttributeCount, 3u);
        EXPECT_EQ(draw->mpGeometry->mAttributes[0].mFormat, int32_t(eGFXPlatformFormat_F32x3));
        EXPECT_EQ(draw->mpGeometry->mAttributes[1].mFormat, int32_t(eGFXPlatformFormat_F32x2));
        EXPECT_EQ(draw->mpGeometry->mAttributes[2].mFormat, int32_t(eGFXPlatformFormat_UN8x4));
        EXPECT_EQ(draw->mpGeometry->mAttributes[2].mAttribute, int32_t(eGFXPlatformAttribute_Color));
    }
    // "AB" then "CDEFG": 2 and 5 quads, the second batch from the first's 12 indices on.
    EXPECT_EQ(draws[1]->mFirst, 0u);
    EXPECT_EQ(draws[1]->mCount, 4u);
    EXPECT_EQ(draws[2]->mFirst, 12u);
    EXPECT_EQ(draws[2]->mCount, 10u);
    EXPECT_FALSE(chunk.mbUploadPending);
    EXPECT_FALSE(mpText->mpGeometry->mbBackgroundUploadPending);

    // The glyph colour block: white times the alpha multiply, the smoothness in its slot.
    const float* colour = Block(*draws[1], 12);
    ASSERT_NE(colour, nullptr);
    EXPECT_FLOAT_EQ(colour[0], 1.0f);
    EXPECT_FLOAT_EQ(colour[3], mpText->mAlphaMultiply);
    EXPECT_FLOAT_EQ(colour[8], 1.0f);
    EXPECT_FLOAT_EQ(colour[11], 1.0f);

    // Execution issues all three, the background first.
    ASSERT_TRUE(ExecuteBuilt());
    const auto& issued = mObserver.mIssued;
    std::vector<std::ptrdiff_t> at;
    for (const DrawCall* draw : draws)
    {
        const auto found = std::find(issued.begin(), issued.end(), LoggingObserver::Key("draw", draw->mSortKey));
        ASSERT_NE(found, issued.end());
        at.push_back(found - issued.begin());
    }
    EXPECT_LT(at[0], at[1]);
    EXPECT_LT(at[1], at[2]);
}

// Revealing 7 characters draws 2 + 5 quads, 3 characters 2 + 1: the same buffer, fewer triangles.
TEST_F(Text2DrawTest, ThePartialRevealDrawsThePrefixOfEachBatch)
{
    struct Case
    {
        float percent;
        std::vector<uint16_t> triangles;
    };
    const Case cases[] = {{1.0f, {4, 10}}, {0.5f, {4, 2}}, {0.2f, {2}}, {0.0f, {}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.percent);
        mpText->SetPercentToDisplay(c.percent);
        ASSERT_TRUE(Build());
        std::vector<uint16_t> triangles;
        for (const DrawCall* draw : TextDraws(*mpText))
            if (draw->mpIndexBuffer == GetStaticQuadIndexBuffer())
                triangles.push_back(draw->mCount);
        EXPECT_EQ(triangles, c.triangles);
        // Nothing revealed still draws the background.
        const std::vector<const DrawCall*> draws = TextDraws(*mpText);
        ASSERT_FALSE(draws.empty());
        EXPECT_EQ(draws[0]->mpIndexBuffer, GetStaticBevelRectIndexBuffer());
    }
}

// A page is built and written once; later frames draw from the same vertex state.
TEST_F(Text2DrawTest, LaterFramesDrawTheBuiltVerticesWithoutBuildingAgain)
{
    ASSERT_TRUE(Build());
    const int32_t built = mpText->mBuildCount;
    ASSERT_NE(mpText->mpGeometry, nullptr);
    const QXGFXVertexState* state = mpText->mpGeometry->mGeometries.at(0)->mpVertexState.Get();
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(Build());
    EXPECT_EQ(mpText->mBuildCount, built);
    const std::vector<const DrawCall*> draws = TextDraws(*mpText);
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[1]->mpGeometry, state);
    // A changed text is built again and written into its new chunk.
    mpText->SetTextString(String("Other"));
    ASSERT_TRUE(Build());
    EXPECT_EQ(mpText->mBuildCount, built + 1);
    ASSERT_EQ(TextDraws(*mpText).size(), 2u);
}

TEST_F(Text2DrawTest, AfterThePostEffectsTheDrawsMoveToTheirPass)
{
    mpText->SetRenderAfterPostEffects(true);
    ASSERT_TRUE(Build());
    EXPECT_TRUE(TextDraws(*mpText, kText2PassAlpha).empty());
    EXPECT_EQ(TextDraws(*mpText, kText2PassAfterPostEffects).size(), 3u);
}

// Only the scene camera's view draws texts: the frame's other views with a pass of the type draw none.
TEST_F(Text2DrawTest, OnlyTheSceneCameraViewDrawsTheText)
{
    ASSERT_TRUE(Build());
    int32_t drawingViews = 0;
    for (const RenderView* view = mpGraph->GetViews().mpHead; view != nullptr; view = view->mpNextInFrame)
    {
        const RenderPass* pass = view->GetPass(kText2PassAlpha);
        bool drew = false;
        for (const DrawCall* draw = pass != nullptr ? pass->mRecords.mpDraws : nullptr; draw != nullptr;
             draw = draw->mpNext)
            drew = drew || draw->mpIndexBuffer == GetStaticBevelRectIndexBuffer();
        if (drew)
        {
            ++drawingViews;
            EXPECT_NE(view->mFlags & RenderView::kFlagSceneCamera, 0u) << view->mpName;
        }
    }
    EXPECT_EQ(drawingViews, 1);
}

TEST_F(Text2DrawTest, TransparentOrEmptyTextsDrawOnlyWhatShows)
{
    struct Case
    {
        const char* name;
        const char* text;
        bool background;
        float alpha;
        float minWidth;
        size_t draws;
    };
    const Case cases[] = {
        {"transparent, no background", "AB", false, 0.0f, 0.0f, 0},
        {"transparent with background", "AB", true, 0.0f, 0.0f, 2},
        {"empty, background of width 100", "", true, 1.0f, 1.0f, 1},
        {"empty, background without a minimum", "", true, 1.0f, 0.0f, 0},
        {"no background", "AB", false, 1.0f, 0.0f, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mpText->SetTextString(String(c.text));
        mpText->SetBackground(c.background);
        mpText->SetAlphaMultiply(c.alpha);
        mpText->SetMinWidth(c.minWidth);
        ASSERT_TRUE(Build());
        EXPECT_EQ(TextDraws(*mpText).size(), c.draws);
    }
}

// The screen modes draw at the projected point on a virtual screen of the reference height; the
// confine keeps a text wholly inside the margin; a text off the virtual screen draws nothing.
TEST_F(Text2DrawTest, ScreenTextsStandAtTheirProjectedPointOnTheVirtualScreen)
{
    mpText->SetReferenceScreenSize(Vector2(800.0f, 600.0f));
    int32_t width = 0;
    int32_t height = 0;
    RenderDevice::GetRenderViewSize(width, height);
    ASSERT_GT(height, 0);
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const float screenWidth = GetText2VirtualScreenWidth(aspect, Vector2(800.0f, 600.0f));
    ASSERT_TRUE(Build());
    std::vector<float> xs;
    std::vector<const DrawCall*> draws = TextDraws(*mpText);
    ASSERT_FALSE(draws.empty());
    const float* object = Block(*draws.back(), 3);
    ASSERT_NE(object, nullptr);
    // Straight ahead of the camera: the screen's centre.
    EXPECT_NEAR(object[3], screenWidth / 2.0f, 0.5f);
    EXPECT_NEAR(object[7], 300.0f, 0.5f);

    // Far to either side: off the screen, unless confined, when it stands at the margin of that side
    // (left justified, its left edge at the left margin or its right edge at the right one).
    const float w = (mpText->mExtentsMax.x - mpText->mExtentsMin.x) * kText2ConfineUnit;
    for (const float agentX : {-40.0f, 40.0f})
    {
        SCOPED_TRACE(agentX);
        mpText->SetConfine(false);
        mpAgent->GetNode()->SetWorldPosition(Vector3(agentX, 1.0f, 0.0f));
        ASSERT_TRUE(Build());
        EXPECT_TRUE(TextDraws(*mpText).empty());
        mpText->SetConfine(true);
        ASSERT_TRUE(Build());
        draws = TextDraws(*mpText);
        ASSERT_FALSE(draws.empty());
        object = Block(*draws.back(), 3);
        ASSERT_NE(object, nullptr);
        const float left = screenWidth * kText2ConfineMargin;
        const float right = screenWidth * (1.0f - kText2ConfineMargin - w);
        EXPECT_TRUE(std::abs(object[3] - left) < 0.01f || std::abs(object[3] - right) < 0.01f) << object[3];
        EXPECT_NEAR(object[7], 300.0f, 0.5f);
        xs.push_back(object[3]);
    }
    // One side each.
    ASSERT_EQ(xs.size(), 2u);
    EXPECT_NEAR(std::min(xs[0], xs[1]), screenWidth * kText2ConfineMargin, 0.01f);
    EXPECT_NEAR(std::max(xs[0], xs[1]), screenWidth * (1.0f - kText2ConfineMargin - w), 0.01f);
}

TEST(Text2Placement, TheVirtualScreenHasTheReferenceHeightAndTheViewsAspect)
{
    EXPECT_NEAR(GetText2VirtualScreenWidth(16.0f / 9.0f, Vector2(800.0f, 600.0f)), 1066.667f, 0.01f);
    EXPECT_NEAR(GetText2VirtualScreenWidth(4.0f / 3.0f, Vector2(800.0f, 600.0f)), 800.0f, 0.01f);
    EXPECT_NEAR(GetText2VirtualScreenWidth(16.0f / 9.0f, Vector2(640.0f, 360.0f)), 640.0f, 0.01f);
}

TEST(Text2Placement, ConfineKeepsTheTextInsideTheMarginByItsAlignment)
{
    struct Case
    {
        uint32_t flags;
        float width; // layout units, scale 1
        float low;
        float high;
    };
    const Case cases[] = {
        {RenderObject_Text2::kAlignLeft, 300.0f, 0.025f, 0.675f},
        {RenderObject_Text2::kAlignCentred, 300.0f, 0.175f, 0.825f},
        {RenderObject_Text2::kAlignRight, 300.0f, 0.325f, 0.975f},
        {0, 300.0f, 0.325f, 0.975f},
        // Wider than the screen: the upper bound wins.
        {RenderObject_Text2::kAlignLeft, 1200.0f, -0.225f, -0.225f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        for (const float start : {-1.0f, 0.5f, 2.0f})
        {
            float sx = start;
            float sy = 0.5f;
            ConfineText2ScreenPoint(c.flags, Vector2(0.0f, -20.0f), Vector2(c.width, 0.0f), Vector3(1.0f, 1.0f, 1.0f),
                                    1.0f, sx, sy);
            EXPECT_GE(sx, c.low - 1e-5f);
            EXPECT_LE(sx, c.high + 1e-5f);
            if (start < 0.0f)
            {
                EXPECT_NEAR(sx, c.low, 1e-5f);
            }
            if (start > 1.0f)
            {
                EXPECT_NEAR(sx, c.high, 1e-5f);
            }
            EXPECT_FLOAT_EQ(sy, 0.5f);
        }
    }
    // Vertically: half the height times the aspect, and the margin times the aspect.
    float sx = 0.5f;
    float sy = 0.0f;
    ConfineText2ScreenPoint(RenderObject_Text2::kAlignLeft, Vector2(0.0f, -100.0f), Vector2(10.0f, 0.0f),
                            Vector3(1.0f, 2.0f, 1.0f), 2.0f, sx, sy);
    EXPECT_NEAR(sy, 0.2f + 0.05f, 1e-5f);
    sy = 1.0f;
    ConfineText2ScreenPoint(RenderObject_Text2::kAlignLeft, Vector2(0.0f, -100.0f), Vector2(10.0f, 0.0f),
                            Vector3(1.0f, 2.0f, 1.0f), 2.0f, sx, sy);
    EXPECT_NEAR(sy, 1.0f - 0.05f - 0.2f, 1e-5f);
}

TEST(Text2Placement, OnlyATextWhollyOffTheVirtualScreenIsOutside)
{
    const Vector2 low(-50.0f, -20.0f);
    const Vector2 high(50.0f, 0.0f);
    const Vector3 one(1.0f, 1.0f, 1.0f);
    struct Case
    {
        float x;
        float y;
        bool outside;
    };
    const Case cases[] = {
        {400.0f, 300.0f, false}, {-49.0f, 300.0f, false}, {-51.0f, 300.0f, true},  {849.0f, 300.0f, false},
        {850.0f, 300.0f, true},  {400.0f, -1.0f, true},   {400.0f, 619.0f, false}, {400.0f, 620.0f, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsText2OutsideScreen(low, high, one, c.x, c.y, 800.0f, 600.0f), c.outside) << c.x << ", " << c.y;
}

TEST(Text2Placement, TheRenderStateBlendsWithoutWritingDepth)
{
    using B = QXRenderStateBlock;
    struct Case
    {
        bool doubleSided;
        bool depthTest;
        uint32_t cull;
        uint32_t depth;
    };
    const Case cases[] = {{true, false, 0, 0}, {false, false, 1, 0}, {true, true, 0, 1}, {false, true, 1, 1}};
    QXRenderStateBlock blended;
    B::SetBlendMode(blended, 1, false);
    for (const Case& c : cases)
    {
        const QXRenderStateBlock state = MakeText2RenderState(c.doubleSided, c.depthTest);
        EXPECT_EQ(B::GetField(state, eRSField_CullMode), c.cull);
        EXPECT_EQ(B::GetField(state, eRSField_DepthTest), c.depth);
        EXPECT_EQ(B::GetField(state, eRSField_ConstantDepthBias), c.depth);
        EXPECT_EQ(B::GetField(state, eRSField_DepthWrite), 0u);
        EXPECT_EQ(B::GetField(state, eRSField_DepthFunc), uint32_t(eRSCompare_LessEqual));
        EXPECT_EQ(B::GetField(state, eRSField_ColorWriteMask), 7u);
        EXPECT_EQ(B::GetField(state, eRSField_Blend), B::GetField(blended, eRSField_Blend));
        EXPECT_EQ(B::GetField(state, eRSField_SrcBlend), B::GetField(blended, eRSField_SrcBlend));
        EXPECT_EQ(B::GetField(state, eRSField_DestBlend), B::GetField(blended, eRSField_DestBlend));
    }
}

// A world text stands at the agent, scaled from layout units to world units, seen through the scene
// camera; behind the camera it draws nothing. Its depth test is its own; a screen text never tests.
TEST_F(Text2DrawTest, AWorldTextStandsAtTheAgentInWorldUnits)
{
    mpText->SetOrientation(EnumTextOrientationType{{}, 2});
    mpText->SetPixelsPerWorldUnit(100.0f);
    mpText->SetDepthTest(true);
    mpCamera->SetCullObjects(true);
    ASSERT_TRUE(Build());
    std::vector<const DrawCall*> draws = TextDraws(*mpText);
    ASSERT_EQ(draws.size(), 3u);
    const float* object = Block(*draws.back(), 3);
    ASSERT_NE(object, nullptr);
    EXPECT_NEAR(object[0], 0.01f, 1e-6f);
    EXPECT_NEAR(object[3], 0.0f, 1e-5f);
    EXPECT_NEAR(object[7], 1.0f, 1e-5f);
    for (const DrawCall* draw : draws)
        EXPECT_EQ(QXRenderStateBlock::GetField(draw->mRenderState, eRSField_DepthTest), 1u);

    mpAgent->GetNode()->SetWorldPosition(Vector3(0.0f, 1.0f, -20.0f));
    ASSERT_TRUE(Build());
    EXPECT_TRUE(TextDraws(*mpText).empty()) << "behind the camera";

    mpAgent->GetNode()->SetWorldPosition(Vector3(0.0f, 1.0f, 0.0f));
    mpText->SetOrientation(EnumTextOrientationType{{}, 0});
    ASSERT_TRUE(Build());
    draws = TextDraws(*mpText);
    ASSERT_FALSE(draws.empty());
    for (const DrawCall* draw : draws)
        EXPECT_EQ(QXRenderStateBlock::GetField(draw->mRenderState, eRSField_DepthTest), 0u);
}

// Glyphs sample their font's page; a glyph naming a page the font lacks draws with the fallback
// texture instead of none.
TEST_F(Text2DrawTest, GlyphsOfAMissingPageDrawWithTheFallbackTexture)
{
    static const Handle<Font> sNoPage = [] {
        std::unique_ptr<Font> font = MakeF10Font();
        for (auto& [code, glyph] : font->mGlyphInfo)
            glyph.mTexturePage = 3;
        return CacheFont(std::move(font), "F10NoPage.font");
    }();
    const auto textureOf = [](const DrawCall& draw) -> const QXTexture* {
        for (const DrawParameters* list = &draw.mParameters; list != nullptr; list = list->mpNext)
            if (list->mpGroup != nullptr && list->mpGroup->FindIndex(43) >= 0)
                return GetSlotPointer<const QXTexture>(list->mpGroup->FindSlot(43), 1);
        return nullptr;
    };
    mpText->SetTextString(String("AB"));
    ASSERT_TRUE(Build());
    std::vector<const DrawCall*> draws = TextDraws(*mpText);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(textureOf(*draws[0]), GetFallbackTexture()) << "the background";
    EXPECT_EQ(textureOf(*draws[1]), F10()->GetTexturePage(0));

    mpText->SetFont(sNoPage);
    ASSERT_TRUE(Build());
    draws = TextDraws(*mpText);
    ASSERT_EQ(draws.size(), 2u);
    ASSERT_NE(GetFallbackTexture(), nullptr);
    EXPECT_EQ(textureOf(*draws[1]), GetFallbackTexture());
    EXPECT_EQ(draws[1]->mCount, 4u);
}

// "WorldZ" stands where "Screen" does but keeps the agent's projected depth, unscaled in z.
TEST_F(Text2DrawTest, AWorldZTextKeepsTheProjectedDepth)
{
    ASSERT_TRUE(Build());
    std::vector<const DrawCall*> draws = TextDraws(*mpText);
    ASSERT_FALSE(draws.empty());
    const float* flat = Block(*draws.back(), 3);
    ASSERT_NE(flat, nullptr);
    const float flatX = flat[3];
    const float flatY = flat[7];
    EXPECT_FLOAT_EQ(flat[11], 0.0f) << "a screen text has no depth";

    mpText->SetOrientation(EnumTextOrientationType{{}, 1});
    ASSERT_TRUE(Build());
    draws = TextDraws(*mpText);
    ASSERT_FALSE(draws.empty());
    const float* deep = Block(*draws.back(), 3);
    ASSERT_NE(deep, nullptr);
    EXPECT_FLOAT_EQ(deep[3], flatX);
    EXPECT_FLOAT_EQ(deep[7], flatY);
    const Vector3 v = Vector3(0.0f, 1.0f, 0.0f) * mpCamera->GetViewMatrix();
    const Matrix4& p = mpCamera->GetProjectionMatrix();
    const float z = v.x * p.m[0][2] + v.y * p.m[1][2] + v.z * p.m[2][2] + p.m[3][2];
    const float w = v.x * p.m[0][3] + v.y * p.m[1][3] + v.z * p.m[2][3] + p.m[3][3];
    ASSERT_NE(w, 0.0f);
    EXPECT_NEAR(deep[11], z / w, 1e-5f);
    EXPECT_GT(deep[11], 0.0f);
    EXPECT_LT(deep[11], 1.0f);
    EXPECT_FLOAT_EQ(deep[10], 1.0f) << "unscaled in z";
}
