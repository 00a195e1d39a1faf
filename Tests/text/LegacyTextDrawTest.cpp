// The legacy text object's drawing into a view's alpha pass on the recording device: glyph draws
// in vertex format 9 whose quads rise with the reveal, the frame in format 1 drawn first, the
// shadow pass ahead of the text, the placement on the virtual screen, and the cases that draw
// nothing (no pass, hidden, empty text, off the screen).

#include "render/frame/FrameGraphFixture.h"

#include "TextTestSupport.h"
#include "core/jobs/JobScheduler.h"
#include "core/thread/EventPool.h"
#include "render/DynamicDrawData.h"
#include "render/GFXPrimitiveCounts.h"
#include "render/RenderFrameUpdateList.h"
#include "render/StaticRenderResources.h"
#include "render/effects/EffectParameterGroup.h"
#include "render/effects/EffectProgramProvider.h"
#include "render/effects/EffectTechniqueTables.h"
#include "render/effects/QXEffectCache.h"
#include "render/frame/DebugDraw.h"
#include "render/frame/DrawSortKeys.h"
#include "render/frame/RenderGraphRecords.h"
#include "render/frame/ViewUniformBlocks.h"
#include "render/materials/GFXPlatformFormat.h"
#include "render/states/BlendModes.h"
#include "render/states/RenderStateBlock.h"
#include "scene/render/RenderFrameBuild.h"
#include "scene/render/RenderObjectInterface.h"
#include "scene/render/RenderView.h"
#include "text/LegacyText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace LegacyTextFlags;

class LegacyTextDrawTest : public FrameGraphFixture
{
protected:
    void SetUp() override
    {
        FrameGraphFixture::SetUp();
        // Uniform blocks then live on the frame heap, where the test reads them back.
        mpContext->mCapabilityBits |= 1u << kEmulatedUniformBuffersCapability;
        BuildRenderTechniqueTables();
        ASSERT_TRUE(EventPool::Create());
        mbOwnScheduler = JobScheduler::Get() == nullptr && JobScheduler::Create(2);
        QXEffectCache::Destroy();
        ASSERT_TRUE(QXEffectCache::CreateEffectCache());
        EffectProgramProvider provider;
        provider.mTypes[kEffectType_SceneSimple].mParameterMask.Set(0);
        provider.mTypes[kEffectType_SceneSimpleTexture].mParameterMask.Set(0);
        SetEffectProgramProvider(&provider);
        ASSERT_TRUE(CreateStaticTextures());
        NewFrame(kFrame);

        mText.mhFont = F10();
        mText.mLayout.mFlags = kCentred | kMiddle;
        mText.mLayout.mMaxLines = 0;
        mText.mLayout.mPlaybackSpeed = 1.0f;
        mText.SetTextString(String("abcdefghij"));
    }
    void TearDown() override
    {
        mText.mpGlyphVertexState = Ptr<QXGFXVertexState>();
        mText.mpFrameVertexState = Ptr<QXGFXVertexState>();
        mpDrawGraph.reset();
        mpUpdates.reset();
        mDrawHeap.Reset();
        ReleaseStaticTextures();
        SetEffectProgramProvider(nullptr);
        QXEffectCache::Destroy();
        if (mbOwnScheduler)
            JobScheduler::Destroy();
        FrameGraphFixture::TearDown();
    }

    void NewFrame(int32_t frame)
    {
        mpDrawGraph.reset();
        mpUpdates.reset();
        mDrawHeap.Reset();
        mpUpdates = std::make_unique<RenderFrameUpdateList>(&mDrawHeap, nullptr, frame, 0);
        mpDrawGraph = std::make_unique<RenderFrameGraph>(mDrawHeap, frame, mpUpdates.get());
        mpDrawRecord = mpDrawGraph->AddEmptySceneRecord();
        ASSERT_NE(mpDrawRecord, nullptr);
    }

    // A scene view with the main passes (types 3 to 8), or with only a pass of another type.
    RenderView* View(bool mainPasses)
    {
        RenderViewParams params;
        params.mpCamera = &mCamera;
        RenderView* view = mpDrawGraph->AddView(*mpDrawRecord, params);
        if (mainPasses)
        {
            MainPassesRequest request;
            request.mbBackBuffer = 1;
            view->AddMainPasses(mDrawTargets, request);
        }
        else
        {
            RenderPassParams pass(5);
            pass.mbBackBuffer = 1;
            view->AddPass(pass, mDrawTargets);
        }
        return view;
    }

    // The object's per-frame slot with the one view; the draws of its alpha pass in the order
    // they were made.
    std::vector<const DrawCall*> Draw(RenderView* view)
    {
        RenderViewChain views;
        EXPECT_TRUE(views.Add(mDrawHeap, view));
        uint64_t visibility = 0;
        mText.Render(views, &visibility, RenderContext{});
        std::vector<const DrawCall*> draws;
        const RenderPass* pass = view->GetPass(6);
        if (pass == nullptr)
            return draws;
        for (const DrawCall* draw = pass->mRecords.mpDraws; draw != nullptr; draw = draw->mpNext)
            draws.insert(draws.begin(), draw);
        return draws;
    }

    // The program of the effect type with blend mode 1's pass flags.
    static const QXEffectProgram* ProgramAtBlend1(int32_t effectType)
    {
        uint32_t dynamicFeatures = 0;
        SetBlendModePassFlags(1, dynamicFeatures);
        return QXEffectCache::GetProgram(nullptr, kFrame, effectType, 0, dynamicFeatures, -1);
    }
    static const EffectParameterGroup* GroupWith(const DrawCall& draw, int32_t type)
    {
        for (const DrawParameters* list = &draw.mParameters; list != nullptr; list = list->mpNext)
            if (list->mpGroup != nullptr && list->mpGroup->FindIndex(type) >= 0)
                return list->mpGroup;
        return nullptr;
    }
    static const float* Block(const DrawCall& draw, int32_t type)
    {
        const EffectParameterGroup* group = GroupWith(draw, type);
        const uint32_t* slot = group != nullptr ? group->FindSlot(type) : nullptr;
        return slot != nullptr ? GetSlotPointer<const float>(slot, 0) : nullptr;
    }
    // The vertex format the draw's vertices are laid out in: the preset whose descriptors match.
    static int32_t VertexFormatOf(const DrawCall& draw)
    {
        if (draw.mpGeometry == nullptr || draw.mpGeometry->mVertexBufferCount == 0)
            return -1;
        const QXGFXVertexState& state = *draw.mpGeometry;
        for (int32_t preset = 0; preset < 13; ++preset)
        {
            uint32_t count = 0;
            const GFXPlatformVertexAttributeDesc* descs = DynamicDrawData::GetLayoutPreset(preset, count);
            if (count == 0 || count != state.mAttributeCount)
                continue;
            bool same = true;
            for (uint32_t i = 0; i < count; ++i)
                same = same && static_cast<int32_t>(descs[i].mFormat) == state.mAttributes[i].mFormat &&
                       static_cast<int32_t>(descs[i].mAttribute) == state.mAttributes[i].mAttribute;
            if (same)
                return preset;
        }
        return -1;
    }

    // The vertex uploads queued in the frame's update list.
    uint32_t QueuedUploads() const { return static_cast<uint32_t>(mpUpdates->GetBufferContents().GetCount()); }

    LinearHeap mDrawHeap{0x80000, -1, eMiscAlloc};
    RenderFrameTargets mDrawTargets{mDrawHeap};
    std::unique_ptr<RenderFrameUpdateList> mpUpdates;
    std::unique_ptr<RenderFrameGraph> mpDrawGraph;
    RenderSceneRecord* mpDrawRecord = nullptr;
    CameraViewValues mCamera;
    bool mbOwnScheduler = false;
    RenderObject_Text mText;
};
} // namespace

TEST_F(LegacyTextDrawTest, GlyphsDrawInFormat9WithTheTexturePageOnTheVirtualScreen)
{
    const std::vector<const DrawCall*> draws = Draw(View(true));
    ASSERT_EQ(draws.size(), 1u);
    const DrawCall& draw = *draws[0];
    EXPECT_EQ(VertexFormatOf(draw), 9);
    EXPECT_EQ(draw.mpGeometry, mText.mpGlyphVertexState.Get());
    EXPECT_EQ(draw.mpIndexBuffer, GetStaticQuadIndexBuffer());
    EXPECT_EQ(draw.mPrimitiveKind, ePrimitive_TriangleList);
    EXPECT_EQ(draw.mFirst, 0u);
    EXPECT_EQ(draw.mCount, 20u);
    EXPECT_EQ(draw.mMinVertex, 0u);
    EXPECT_EQ(draw.mMaxVertex, 39u);
    ASSERT_NE(draw.mpProgramSet, nullptr);
    EXPECT_EQ(draw.mpProgramSet, ProgramAtBlend1(kEffectType_SceneSimpleTexture));
    EXPECT_EQ(draw.mSortKey, MakeDrawSortKeyNoDepth(2, 0, 0));

    // Blend mode 1 with depth function 3, culling off, no depth writes, colour only, depth test on.
    QXRenderStateBlock expected;
    QXRenderStateBlock::SetBlendMode(expected, 1, false);
    QXRenderStateBlock::SetField(expected, eRSField_DepthFunc, 3);
    QXRenderStateBlock::SetField(expected, eRSField_CullMode, 0);
    QXRenderStateBlock::SetField(expected, eRSField_DepthWrite, 0);
    QXRenderStateBlock::SetField(expected, eRSField_ColorWriteMask, 7);
    QXRenderStateBlock::SetField(expected, eRSField_DepthTest, 1);
    EXPECT_TRUE(draw.mRenderState == expected);

    // The page texture of the font in slot 43.
    const EffectParameterGroup* group = GroupWith(draw, 43);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetBinding(group->FindIndex(43)), eEffectBinding_Texture);

    // A 320 x 240 view against the 800 x 450 reference: a virtual screen 600 wide, 450 high; the
    // anchor at the view's centre puts the text's origin at (300, 225).
    const float* object = Block(draw, 3);
    ASSERT_NE(object, nullptr);
    EXPECT_FLOAT_EQ(object[0], 1.0f);
    EXPECT_FLOAT_EQ(object[3], 300.0f);
    EXPECT_FLOAT_EQ(object[7], 225.0f);
    // The camera block carries the orthographic projection of that screen.
    Matrix4 projection;
    projection.Orthographic(0.0f, 600.0f, 0.0f, 450.0f, 0.0f, 100.0f);
    CameraViewValues values = mCamera;
    values.mProjection = projection;
    const RenderPass* pass = View(true)->GetPass(6);
    values.mViewport = pass->mViewport;
    values.mTargetWidth = pass->mWidth;
    values.mTargetHeight = pass->mHeight;
    float wanted[kBufferCameraFloats] = {};
    FillBufferCamera(wanted, values);
    const float* camera = Block(draw, 0);
    ASSERT_NE(camera, nullptr);
    for (uint32_t i = 0; i + 1 < kBufferCameraFloats; ++i)
        EXPECT_EQ(camera[i], wanted[i]) << "camera word " << i;
    // The colour block: white.
    const float* color = Block(draw, 12);
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color[0], 1.0f);
    EXPECT_EQ(color[3], 1.0f);
}

TEST_F(LegacyTextDrawTest, TheQuadsDrawnRiseAsTheTextReveals)
{
    const struct
    {
        float percent;
        uint16_t triangles; // 0: no draw
    } cases[] = {{0.0f, 0}, {0.2f, 4}, {0.5f, 10}, {0.99f, 18}, {1.0f, 20}};
    int32_t frame = kFrame;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.percent);
        NewFrame(++frame);
        mText.SetPercentToDisplay(c.percent);
        const std::vector<const DrawCall*> draws = Draw(View(true));
        if (c.triangles == 0)
        {
            EXPECT_TRUE(draws.empty());
            continue;
        }
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0]->mCount, c.triangles);
        EXPECT_EQ(draws[0]->mFirst, 0u);
    }
}

TEST_F(LegacyTextDrawTest, TheVerticesGoUpOnceAfterABuildAndLaterFramesDrawFromThem)
{
    Draw(View(true));
    ASSERT_TRUE(mText.mpGlyphVertexState);
    EXPECT_FALSE(mText.mbVerticesPending);
    const QXGFXVertexState* state = mText.mpGlyphVertexState.Get();
    const uint32_t queued = QueuedUploads();
    EXPECT_GE(queued, 1u);

    // Nothing changed: no upload, the same state drawn.
    NewFrame(kFrame + 1);
    std::vector<const DrawCall*> draws = Draw(View(true));
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->mpGeometry, state);
    EXPECT_EQ(QueuedUploads(), 0u);

    // A new text rebuilds and uploads again into the same state.
    NewFrame(kFrame + 2);
    mText.SetTextString(String("abc"));
    draws = Draw(View(true));
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->mpGeometry, state);
    EXPECT_EQ(draws[0]->mCount, 6u);
    EXPECT_EQ(draws[0]->mMaxVertex, 11u);
    EXPECT_GE(QueuedUploads(), 1u);
}

TEST_F(LegacyTextDrawTest, TheShadowDrawsFirstOffsetAndTheFrameBeforeBoth)
{
    mText.mLayout.mFlags |= kShadow | kBackground;
    mText.mShadowHeight = 2.0f;
    mText.mShadowColor = Color(0.0f, 0.0f, 0.0f, 0.5f);
    mText.mBackgroundAlphaScale = 0.5f;
    mText.mLayout.mbLayoutDirty = true;
    const std::vector<const DrawCall*> draws = Draw(View(true));
    ASSERT_EQ(draws.size(), 3u);

    const DrawCall& frame = *draws[0];
    EXPECT_EQ(VertexFormatOf(frame), 1);
    EXPECT_EQ(frame.mpIndexBuffer, GetStaticBevelRectIndexBuffer());
    EXPECT_EQ(frame.mCount, 14u);
    EXPECT_EQ(frame.mMaxVertex, 11u);
    ASSERT_NE(frame.mpProgramSet, nullptr);
    EXPECT_EQ(frame.mpProgramSet, ProgramAtBlend1(kEffectType_SceneSimple));
    const float* background = Block(frame, 12);
    ASSERT_NE(background, nullptr);
    EXPECT_FLOAT_EQ(background[3], 0.5f);

    const DrawCall& shadow = *draws[1];
    const DrawCall& text = *draws[2];
    EXPECT_EQ(VertexFormatOf(shadow), 9);
    EXPECT_EQ(shadow.mCount, text.mCount);
    // Order values count the object's draws.
    EXPECT_EQ(frame.mSortKey, MakeDrawSortKeyNoDepth(2, 0, 0));
    EXPECT_EQ(shadow.mSortKey, MakeDrawSortKeyNoDepth(2, 0, 1));
    EXPECT_EQ(text.mSortKey, MakeDrawSortKeyNoDepth(2, 0, 2));
    const float* shadowObject = Block(shadow, 3);
    const float* textObject = Block(text, 3);
    ASSERT_NE(shadowObject, nullptr);
    ASSERT_NE(textObject, nullptr);
    EXPECT_FLOAT_EQ(shadowObject[3], textObject[3] + 2.0f);
    EXPECT_FLOAT_EQ(shadowObject[7], textObject[7] - 2.0f);
    const float* shadowColor = Block(shadow, 12);
    ASSERT_NE(shadowColor, nullptr);
    EXPECT_FLOAT_EQ(shadowColor[0], 0.0f);
    EXPECT_FLOAT_EQ(shadowColor[3], 0.5f);
}

TEST_F(LegacyTextDrawTest, NothingDrawsWithoutSomethingToShowOrSomewhereToShowIt)
{
    struct Case
    {
        const char* what;
        const char* text;
        bool mainPasses;
        bool draw;
        uint32_t flags;
        float minWidth;
        size_t draws;
    };
    const Case cases[] = {
        {"the text", "abc", true, true, 0, 0.0f, 1},
        {"a view without the alpha pass", "abc", false, true, 0, 0.0f, 0},
        {"a hidden text", "abc", true, false, 0, 0.0f, 0},
        {"an empty text", "", true, true, 0, 0.0f, 0},
        {"an empty text on a background of no size", "", true, true, kBackground, 0.0f, 0},
        {"an empty text on a background of a least width", "", true, true, kBackground, 40.0f, 1},
    };
    int32_t frame = kFrame;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        NewFrame(++frame);
        mText.mLayout.mFlags = kCentred | kMiddle | c.flags;
        mText.mMinWidth = c.minWidth;
        mText.mbDraw = c.draw;
        mText.SetTextString(String(c.text));
        mText.mLayout.mbLayoutDirty = true;
        const std::vector<const DrawCall*> draws = Draw(View(c.mainPasses));
        EXPECT_EQ(draws.size(), c.draws);
        if (c.draws == 1 && c.text[0] == '\0')
        {
            EXPECT_EQ(VertexFormatOf(*draws[0]), 1);
        }
    }
}

TEST_F(LegacyTextDrawTest, ATextPlacedOffTheVirtualScreenDrawsNothing)
{
    // Far right of the view: the origin beyond the screen's width, the text's left edge with it.
    mText.mOffset = Vector3(3.0f, 0.0f, 0.0f);
    EXPECT_TRUE(Draw(View(true)).empty());
    NewFrame(kFrame + 1);
    mText.mOffset = Vector3(0.5f, 0.0f, 0.0f);
    EXPECT_EQ(Draw(View(true)).size(), 1u);
}

// A page past the shared index buffer's 16,384 quads draws in slices of at most 10,922 quads, each
// from its own first vertex, so that no draw's 16-bit vertex indices wrap.
TEST_F(LegacyTextDrawTest, ALongPageDrawsInSlicesEachFromItsOwnVertices)
{
    mText.mLayout.mFlags = kLeft | kMiddle;
    mText.SetTextString(String(std::string(20000, 'a').c_str()));
    mText.mReferenceScreenSize = Vector2(800000.0f, 450.0f);
    const std::vector<const DrawCall*> draws = Draw(View(true));
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0]->mBaseVertex, 0);
    EXPECT_EQ(draws[0]->mFirst, 0u);
    EXPECT_EQ(draws[0]->mCount, 2u * 10922u);
    EXPECT_EQ(draws[0]->mMaxVertex, 4u * 10922u - 1u);
    EXPECT_EQ(draws[1]->mBaseVertex, 4 * 10922);
    EXPECT_EQ(draws[1]->mFirst, 0u);
    EXPECT_EQ(draws[1]->mCount, 2u * (20000u - 10922u));
    EXPECT_EQ(draws[1]->mMaxVertex, 4u * (20000u - 10922u) - 1u);
}

// Confined, a line keeps 0.025 of the screen from either edge by its alignment: anchored at the
// left edge (x = 0) a left-justified line starts at 0.025 of the virtual width; one anchored past
// the right edge ends at 0.975 (its width 0.001 of the screen per font unit).
TEST_F(LegacyTextDrawTest, AConfinedLineKeepsInsideTheScreen)
{
    const struct
    {
        const char* what;
        uint32_t alignment;
        float offsetX; // the identity camera: -1 is the view's left edge, 1 its right
        float originX; // fraction of the virtual width
    } cases[] = {
        {"left justified at the left edge", kLeft, -1.0f, 0.025f},
        {"left justified past the right edge", kLeft, 3.0f, 0.975f - 0.1f},
        {"centred past the right edge", kCentred, 3.0f, 0.975f - 0.05f},
        {"right justified at the left edge", kRight, -1.0f, 0.1f + 0.025f},
    };
    int32_t frame = kFrame;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        NewFrame(++frame);
        mText.mLayout.mFlags = c.alignment | kMiddle | kConfine;
        mText.mLayout.mbLayoutDirty = true;
        mText.mOffset = Vector3(c.offsetX, 0.0f, 0.0f);
        const std::vector<const DrawCall*> draws = Draw(View(true));
        ASSERT_EQ(draws.size(), 1u);
        const float* object = Block(*draws[0], 3);
        ASSERT_NE(object, nullptr);
        EXPECT_NEAR(object[3], 600.0f * c.originX, 0.01f);
    }
}

// At the agent's depth: the anchor's depth after the camera's matrices is the origin's z, the
// depth scale is 1, and the projection spans the camera's clip range with z passed through.
TEST_F(LegacyTextDrawTest, AtTheAgentsDepthTheOriginTakesTheProjectedDepth)
{
    mCamera.mNearClip = 0.5f;
    mCamera.mFarClip = 50.0f;
    mText.mbWorldSpaceZ = true;
    mText.mScaleNonProportional = Vector3(1.0f, 1.0f, 3.0f);
    mText.mOffset = Vector3(0.0f, 0.0f, 0.25f);
    const std::vector<const DrawCall*> draws = Draw(View(true));
    ASSERT_EQ(draws.size(), 1u);
    const float* object = Block(*draws[0], 3);
    ASSERT_NE(object, nullptr);
    EXPECT_FLOAT_EQ(object[10], 1.0f);
    EXPECT_FLOAT_EQ(object[11], 0.25f);

    Matrix4 projection;
    projection.Orthographic(0.0f, 600.0f, 0.0f, 450.0f, 0.5f, 50.0f);
    projection.m[2][2] = 1.0f;
    projection.m[3][2] = 0.0f;
    CameraViewValues values = mCamera;
    values.mProjection = projection;
    const RenderPass* pass = View(true)->GetPass(6);
    values.mViewport = pass->mViewport;
    values.mTargetWidth = pass->mWidth;
    values.mTargetHeight = pass->mHeight;
    float wanted[kBufferCameraFloats] = {};
    FillBufferCamera(wanted, values);
    const float* camera = Block(*draws[0], 0);
    ASSERT_NE(camera, nullptr);
    for (uint32_t i = 0; i + 1 < kBufferCameraFloats; ++i)
        EXPECT_EQ(camera[i], wanted[i]) << "camera word " << i;
}

// Without a game window nothing draws and nothing is built.
TEST_F(LegacyTextDrawTest, WithoutAGameWindowNothingDraws)
{
    SetRenderViewQuery([](RenderViewArea& area) { area.mbHasWindow = false; });
    const std::vector<const DrawCall*> draws = Draw(View(true));
    SetRenderViewQuery(nullptr);
    EXPECT_TRUE(draws.empty());
    EXPECT_FALSE(mText.mpGlyphVertexState);
    EXPECT_EQ(Draw(View(true)).size(), 1u);
}
