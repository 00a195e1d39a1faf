// Immediate drawing into a frame being built: billboards culled at the target's edges and placed by
// their world matrix, text quads only for drawn glyphs with the count kept inside the text, quads
// over a pass, full-screen draws, the static geometry templates, the cursors through their source,
// and mip generation's chain of passes.

#include "FrameGraphFixture.h"

#include "core/jobs/JobScheduler.h"
#include "core/math/Vector4.h"
#include "core/thread/EventPool.h"
#include "render/DynamicDrawData.h"
#include "render/Font.h"
#include "render/GFXPrimitiveCounts.h"
#include "render/RenderFrameUpdateList.h"
#include "render/StaticRenderResources.h"
#include "render/effects/EffectParameterGroup.h"
#include "render/effects/EffectProgramProvider.h"
#include "render/effects/EffectTechniqueRows.h"
#include "render/effects/EffectTechniqueTables.h"
#include "render/effects/QXEffectCache.h"
#include "render/frame/DebugDraw.h"
#include "render/states/BlendModes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace debug_draw_test
{
constexpr int32_t kBackWidth = 640;
constexpr int32_t kBackHeight = 360;

class DebugDrawTest : public FrameGraphFixture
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
        for (int32_t type : {kEffectType_SceneSimple, kEffectType_SceneSimpleTexture, kEffectType_MakeMipLevel,
                             kEffectType_MakeMipLevelArray})
            provider.mTypes[type].mParameterMask.Set(0);
        SetEffectProgramProvider(&provider);
        ASSERT_TRUE(CreateStaticTextures());
        ASSERT_TRUE(DynamicDrawData::Create());
        RenderDevice::GetBackBufferSize(mSavedBackWidth, mSavedBackHeight);
        RenderDevice::SetBackBufferSize(kBackWidth, kBackHeight);
        mpUpdates = std::make_unique<RenderFrameUpdateList>(&mDrawHeap, nullptr, kFrame, 0);
        mpDrawGraph = std::make_unique<RenderFrameGraph>(mDrawHeap, kFrame, mpUpdates.get());
        mpDrawRecord = mpDrawGraph->AddEmptySceneRecord();
        ASSERT_NE(mpDrawRecord, nullptr);
    }
    void TearDown() override
    {
        mpDrawGraph.reset();
        mpUpdates.reset();
        // The dynamic vertices go back to the pool with the heap's reset.
        mDrawHeap.Reset();
        GetRenderCursorSource() = RenderCursorSource();
        RenderDevice::SetBackBufferSize(mSavedBackWidth, mSavedBackHeight);
        DynamicDrawData::Destroy();
        ReleaseStaticTextures();
        SetEffectProgramProvider(nullptr);
        QXEffectCache::Destroy();
        if (mbOwnScheduler)
            JobScheduler::Destroy();
        FrameGraphFixture::TearDown();
    }

    // A view with a pass of each main type over the back buffer.
    RenderView* MainView()
    {
        RenderView* view = mpDrawGraph->AddView(*mpDrawRecord, RenderViewParams{});
        MainPassesRequest request;
        request.mbBackBuffer = 1;
        view->AddMainPasses(mDrawTargets, request);
        return view;
    }
    RenderPass* AlphaPass() { return MainView()->GetPass(kDebugDrawDefaultPassType); }

    static DebugDrawParams ScreenParams()
    {
        DebugDrawParams params;
        params.mTargetWidth = kBackWidth;
        params.mTargetHeight = kBackHeight;
        return params;
    }

    static QXEffectProgram* Program(int32_t effectType, int32_t blendMode = 1)
    {
        uint32_t dynamic = 0;
        SetBlendModePassFlags(blendMode, dynamic);
        return QXEffectCache::GetProgram(nullptr, kFrame, effectType, 0, dynamic, -1);
    }

    // The memory block of a uniform type in the draw's parameters (emulated uniform buffers).
    static const float* Block(const DrawCall& draw, int32_t type)
    {
        for (const DrawParameters* list = &draw.mParameters; list != nullptr; list = list->mpNext)
            if (list->mpGroup != nullptr)
                if (const uint32_t* slot = list->mpGroup->FindSlot(type))
                    return GetSlotPointer<const float>(slot, 0);
        return nullptr;
    }
    static const EffectParameterGroup* GroupWith(const DrawCall& draw, int32_t type)
    {
        for (const DrawParameters* list = &draw.mParameters; list != nullptr; list = list->mpNext)
            if (list->mpGroup != nullptr && list->mpGroup->FindIndex(type) >= 0)
                return list->mpGroup;
        return nullptr;
    }
    // Where the object block's world matrix takes a point of the unit quad.
    static Vector2 Transform(const float* object, float x, float y)
    {
        return Vector2(object[0] * x + object[1] * y + object[3], object[4] * x + object[5] * y + object[7]);
    }
    // The vertices the frame writes for a dynamic vertex buffer.
    std::vector<float> QueuedVertices(const QXGFXVertexState* state) const
    {
        for (auto* contents = mpUpdates->GetBufferContents().GetHead(); contents != nullptr;
             contents = LinkedList<RenderFrameUpdateList::BufferContents, 0>::Next(contents))
            if (state != nullptr && contents->mpBuffer == state->mpVertexBuffer[0])
            {
                const auto* data = static_cast<const float*>(contents->mpData);
                return std::vector<float>(data, data + contents->mSize / sizeof(float));
            }
        return {};
    }

    LinearHeap mDrawHeap{0x40000, -1, eMiscAlloc};
    RenderFrameTargets mDrawTargets{mDrawHeap};
    std::unique_ptr<RenderFrameUpdateList> mpUpdates;
    std::unique_ptr<RenderFrameGraph> mpDrawGraph;
    RenderSceneRecord* mpDrawRecord = nullptr;
    bool mbOwnScheduler = false;
    int32_t mSavedBackWidth = 0;
    int32_t mSavedBackHeight = 0;
};

TEST_F(DebugDrawTest, TheEffectTypesAreTheNamedOnes)
{
    EXPECT_STREQ(kEffectTypeRows[kEffectType_SceneSimple].mName, "SceneSimple");
    EXPECT_STREQ(kEffectTypeRows[kEffectType_SceneSimpleTexture].mName, "SceneSimple_Texture");
    EXPECT_STREQ(kEffectTypeRows[kEffectType_MakeMipLevel].mName, "MakeMipLevel");
    EXPECT_STREQ(kEffectTypeRows[kEffectType_MakeMipLevelArray].mName, "MakeMipLevel_Array");
}

TEST_F(DebugDrawTest, ParamsStartAlphaBlendedUnculledAndReapplyOnlyAChangedBlendMode)
{
    DebugDrawParams params;
    QXRenderStateBlock expected;
    QXRenderStateBlock::SetBlendMode(expected, 1, false);
    QXRenderStateBlock::SetField(expected, eRSField_CullMode, 0);
    EXPECT_TRUE(params.mRenderState == expected);
    EXPECT_STREQ(params.mpName, "Object");
    EXPECT_EQ(params.mSortKey, ~uint64_t{0});
    EXPECT_EQ(params.mPassType, 6);

    // The same mode leaves a hand-set blend field alone; another mode writes the blend part.
    QXRenderStateBlock::SetField(params.mRenderState, eRSField_Blend, 0);
    params.SetBlendMode(1);
    EXPECT_EQ(QXRenderStateBlock::GetField(params.mRenderState, eRSField_Blend), 0u);
    params.SetBlendMode(0);
    QXRenderStateBlock opaque = params.mRenderState;
    QXRenderStateBlock::SetBlendMode(opaque, 0, false);
    EXPECT_TRUE(params.mRenderState == opaque);
    EXPECT_EQ(params.mBlendMode, 0);
}

TEST_F(DebugDrawTest, BillboardsAtOrPastTheFarEdgesOrWhollyBeforeTheNearOnesAreNotDrawn)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row
    {
        float x, y, size, angle;
        bool drawn;
    } rows[] = {
        {0.5f, 0.5f, 10.0f, 0.0f, true},
        {1.0f, 0.5f, 10.0f, 0.0f, false},
        {0.5f, 1.0f, 10.0f, 0.0f, false},
        {-9.0f / kBackWidth, 0.5f, 10.0f, 0.0f, true},   // pixel x -9 with a size of 10
        {-11.0f / kBackWidth, 0.5f, 10.0f, 0.0f, false}, // wholly left of the target
        {0.5f, -11.0f / kBackHeight, 10.0f, 0.0f, false},
        {-15.0f / kBackWidth, 0.5f, 10.0f, 0.5f, true}, // turned: twice the extent
        {-21.0f / kBackWidth, 0.5f, 10.0f, 0.5f, false},
        {nan, 0.5f, 10.0f, 0.0f, false},
        {1e30f, 0.5f, 10.0f, 0.0f, false},
        {-1e30f, 0.5f, 10.0f, 0.0f, false},
    };
    RenderPass* pass = AlphaPass();
    ASSERT_NE(pass, nullptr);
    for (const Row& row : rows)
    {
        const uint32_t before = pass->mRecords.mDrawCount;
        DrawCall* draw =
            pass->DrawBillboard(ScreenParams(), Vector2(row.x, row.y), Vector2(row.size, row.size), row.angle);
        EXPECT_EQ(draw != nullptr, row.drawn) << row.x << " " << row.y << " " << row.angle;
        EXPECT_EQ(pass->mRecords.mDrawCount - before, row.drawn ? 1u : 0u) << row.x;
    }
}

TEST_F(DebugDrawTest, ABillboardIsAUnitQuadScaledAndMovedToItsPixelWithTheParamsValues)
{
    RenderPass* pass = AlphaPass();
    DebugDrawParams params = ScreenParams();
    params.mSortKey = 0x1234;
    params.mColor = Color(0.5f, 0.25f, 1.0f, 0.75f);
    DrawCall* draw = pass->DrawBillboard(params, Vector2(0.25f, 0.5f), Vector2(32.0f, 16.0f), 0.0f);
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->mSortKey, 0x1234u);
    EXPECT_EQ(draw->mpProgramSet, Program(kEffectType_SceneSimple));
    EXPECT_EQ(draw->mpGeometry, GetStaticGeometry(eStaticGeometry_UnitQuad, 0)->mpVertexState.Get());
    EXPECT_EQ(draw->mPrimitiveKind, ePrimitive_TriangleStrip);
    EXPECT_EQ(draw->mCount, 2);
    EXPECT_TRUE(draw->mRenderState == params.mRenderState);
    EXPECT_EQ(GroupWith(*draw, 43), nullptr);

    const float* object = Block(*draw, 3);
    ASSERT_NE(object, nullptr);
    const Vector2 corner = Transform(object, 0.0f, 0.0f);
    const Vector2 far = Transform(object, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(corner.x, 160.0f);
    EXPECT_FLOAT_EQ(corner.y, 180.0f);
    EXPECT_FLOAT_EQ(far.x, 192.0f);
    EXPECT_FLOAT_EQ(far.y, 196.0f);

    const float* simple = Block(*draw, 12);
    ASSERT_NE(simple, nullptr);
    const float power = RenderDevice::IsAboveLevel6() ? 2.2f : 1.0f;
    EXPECT_NEAR(simple[0], std::pow(0.5f, power), 1e-6f);
    EXPECT_NEAR(simple[1], std::pow(0.25f, power), 1e-6f);
    EXPECT_NEAR(simple[2], 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(simple[3], 0.75f);
}

TEST_F(DebugDrawTest, ATurnedBillboardKeepsItsCentreAndSizeAndTakesItsTextureAndTransform)
{
    RenderPass* pass = AlphaPass();
    QXTexture texture;
    texture.mUVOffset = Vector2(0.5f, 0.25f);
    texture.mUVScale = Vector2(2.0f, 4.0f);
    DebugDrawParams params = ScreenParams();
    params.mpTexture = &texture;
    params.mUVOffset = Vector2(0.1f, 0.2f);
    params.mUVScale = Vector2(3.0f, 5.0f);
    const float angle = 0.7f;
    DrawCall* draw = pass->DrawBillboard(params, Vector2(0.5f, 0.5f), Vector2(40.0f, 20.0f), angle);
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->mpProgramSet, Program(kEffectType_SceneSimpleTexture));
    const EffectParameterGroup* textures = GroupWith(*draw, 43);
    ASSERT_NE(textures, nullptr);
    EXPECT_EQ(textures->GetBinding(textures->FindIndex(43)), eEffectBinding_Texture);
    EXPECT_EQ(GetSlotPointer<QXTexture>(textures->FindSlot(43), 1), &texture);

    const float* object = Block(*draw, 3);
    ASSERT_NE(object, nullptr);
    const Vector2 centre = Transform(object, 0.5f, 0.5f);
    EXPECT_NEAR(centre.x, 320.0f + 20.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 180.0f + 10.0f, 1e-3f);
    // Corners keep their distance from the centre; the edge along x is turned by the angle.
    const Vector2 a = Transform(object, 0.0f, 0.0f);
    const Vector2 b = Transform(object, 1.0f, 0.0f);
    EXPECT_NEAR(std::hypot(a.x - centre.x, a.y - centre.y), std::hypot(20.0f, 10.0f), 1e-3f);
    EXPECT_NEAR(std::hypot(b.x - a.x, b.y - a.y), 40.0f, 1e-3f);
    EXPECT_NEAR(std::fabs(std::atan2(b.y - a.y, b.x - a.x)), angle, 1e-4f);

    // The params' transform first, then the texture's own.
    const float* simple = Block(*draw, 12);
    ASSERT_NE(simple, nullptr);
    EXPECT_FLOAT_EQ(simple[8], 6.0f);
    EXPECT_FLOAT_EQ(simple[11], 20.0f);
    EXPECT_FLOAT_EQ(simple[12], 0.1f * 2.0f + 0.5f);
    EXPECT_FLOAT_EQ(simple[13], 0.2f * 4.0f + 0.25f);
}

class DebugDrawTextTest : public DebugDrawTest
{
protected:
    void SetUp() override
    {
        DebugDrawTest::SetUp();
        mFont.mHeight = 12.0f;
        Font::GlyphInfo a;
        a.mGlyph = TRect<float>{0.0f, 0.25f, 0.0f, 0.5f};
        a.mWidth = 8.0f;
        a.mHeight = 10.0f;
        a.mXOffset = 1.0f;
        a.mYOffset = 2.0f;
        a.mXAdvance = 9.0f;
        mFont.mGlyphInfo[uint32_t{'A'}] = a;
        Font::GlyphInfo space = a;
        space.mXAdvance = 4.0f;
        mFont.mGlyphInfo[uint32_t{' '}] = space;
        mFont.mTexturePages.AddDefault(); // the font owns its page
    }

    DrawCall* Draw(const char* text, int32_t count)
    {
        DebugDrawParams params = ScreenParams();
        params.mpFont = &mFont;
        return AlphaPass()->DrawString(params, Vector2(0.5f, 0.25f), text, count);
    }

    Font mFont;
};

TEST_F(DebugDrawTextTest, WithoutAFontTextOrCountNothingIsAdded)
{
    RenderPass* pass = AlphaPass();
    ASSERT_EQ(GetDefaultFont(), nullptr);
    EXPECT_EQ(pass->DrawString(ScreenParams(), Vector2(0.0f, 0.0f), "A", 1), nullptr);
    EXPECT_EQ(Draw(nullptr, 4), nullptr);
    EXPECT_EQ(Draw("A", 0), nullptr);
    EXPECT_EQ(Draw("A", -3), nullptr);
    EXPECT_EQ(Draw("", 5), nullptr);
}

TEST_F(DebugDrawTextTest, OnlyBreaksAndSpacesMakeADrawWithoutGeometryThatIssuesNothing)
{
    DrawCall* draw = Draw("\n \n", 3);
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->mpGeometry, nullptr);
    EXPECT_EQ(draw->mCount, 0);
    EXPECT_EQ(draw->mpProgramSet, Program(kEffectType_SceneSimpleTexture));

    ASSERT_TRUE(UpdateFrameTargets(mTable, mDrawHeap, mDrawTargets, kFrame));
    mTable.RegisterTextureViews();
    mTable.ResetUses();
    const uint32_t draws = d3d11rec::CallCount("Draw") + d3d11rec::CallCount("DrawIndexed");
    RenderFrameGraph::ExecuteContext context;
    context.mpFrameTargets = &mTable;
    context.mpObserver = &mObserver;
    mpDrawGraph->Execute(context);
    EXPECT_EQ(d3d11rec::CallCount("Draw") + d3d11rec::CallCount("DrawIndexed"), draws);
    // The pass ran with its record, which the executor leaves undrawn.
    EXPECT_NE(std::find(mObserver.mLog.begin(), mObserver.mLog.end(), "pass Main_Alpha"), mObserver.mLog.end());
}

TEST_F(DebugDrawTextTest, GlyphQuadsFollowThePenAndTheCountStopsAtTheTextsEnd)
{
    struct Row
    {
        const char* text;
        int32_t count;
        uint16_t quads;
    } rows[] = {{"AA", 2, 2}, {"AA", 1, 1}, {"AA", 400, 2}, {"A A\nA", 5, 3}, {"A\rA", 1000, 2}};
    for (const Row& row : rows)
    {
        DrawCall* draw = Draw(row.text, row.count);
        ASSERT_NE(draw, nullptr) << row.text;
        ASSERT_NE(draw->mpGeometry, nullptr) << row.text;
        EXPECT_EQ(draw->mPrimitiveKind, ePrimitive_TriangleList);
        EXPECT_EQ(draw->mCount, 2 * row.quads) << row.text << " " << row.count;
        EXPECT_EQ(draw->mMaxVertex, 4 * row.quads - 1) << row.text;
    }

    // "A A\nA": the pen moves by each advance (the space's too) and a break starts a new line.
    DrawCall* draw = Draw("A A\nA", 5);
    const std::vector<float> vertices = QueuedVertices(draw->mpGeometry);
    ASSERT_GE(vertices.size(), 48u);
    const float firstLeft = 1.0f;
    const float expectedQuads[3][2] = {{firstLeft, 2.0f}, {9.0f + 4.0f + 1.0f, 2.0f}, {firstLeft, 12.0f + 2.0f}};
    for (int32_t quad = 0; quad < 3; ++quad)
    {
        const float* v = &vertices[16 * quad];
        // (left, top) (left, bottom) (right, bottom) (right, top), each with its texture corner.
        EXPECT_FLOAT_EQ(v[0], expectedQuads[quad][0]) << quad;
        EXPECT_FLOAT_EQ(v[1], expectedQuads[quad][1]) << quad;
        EXPECT_FLOAT_EQ(v[5], expectedQuads[quad][1] + 10.0f) << quad;
        EXPECT_FLOAT_EQ(v[8], expectedQuads[quad][0] + 8.0f) << quad;
        EXPECT_FLOAT_EQ(v[2], 0.0f);
        EXPECT_FLOAT_EQ(v[7], 0.5f);
        EXPECT_FLOAT_EQ(v[14], 0.25f);
    }
    // The text starts at the pen's point of the target; the page is the diffuse texture.
    const float* object = Block(*draw, 3);
    ASSERT_NE(object, nullptr);
    EXPECT_FLOAT_EQ(object[3], 320.0f);
    EXPECT_FLOAT_EQ(object[7], 90.0f);
    const EffectParameterGroup* textures = GroupWith(*draw, 43);
    ASSERT_NE(textures, nullptr);
    EXPECT_EQ(GetSlotPointer<QXTexture>(textures->FindSlot(43), 1), &mFont.mTexturePages[0]);
}

TEST_F(DebugDrawTextTest, ATextLongerThanOneDrawCanIndexIsCutToIt)
{
    const std::string text(20000, 'A');
    DrawCall* draw = Draw(text.c_str(), 20000);
    ASSERT_NE(draw, nullptr);
    ASSERT_NE(draw->mpGeometry, nullptr);
    EXPECT_EQ(draw->mCount, 2 * (0xFFFF / 4));
    EXPECT_EQ(draw->mMaxVertex, 4 * (0xFFFF / 4) - 1);
}

TEST_F(DebugDrawTest, APassQuadDrawsWithoutDepthOrCullingAndTakesTheTexture)
{
    RenderPass* pass = AlphaPass();
    DebugDrawParams params = ScreenParams();
    QXRenderStateBlock::SetField(params.mRenderState, eRSField_DepthTest, 1);
    QXRenderStateBlock::SetField(params.mRenderState, eRSField_DepthWrite, 1);
    QXRenderStateBlock::SetField(params.mRenderState, eRSField_CullMode, 1);
    DrawCall* plain = pass->DrawPassQuad(params, false, false);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->mpProgramSet, Program(kEffectType_SceneSimple));
    EXPECT_EQ(QXRenderStateBlock::GetField(plain->mRenderState, eRSField_DepthTest), 0u);
    EXPECT_EQ(QXRenderStateBlock::GetField(plain->mRenderState, eRSField_DepthWrite), 0u);
    EXPECT_EQ(QXRenderStateBlock::GetField(plain->mRenderState, eRSField_CullMode), 0u);
    EXPECT_EQ(QXRenderStateBlock::GetField(plain->mRenderState, eRSField_DepthFunc), 3u);
    EXPECT_EQ(plain->mpGeometry, GetStaticGeometry(eStaticGeometry_UnitQuad, 0)->mpVertexState.Get());

    QXTexture texture;
    params.mpTexture = &texture;
    DrawCall* textured = pass->DrawPassQuad(params, true, true);
    ASSERT_NE(textured, nullptr);
    EXPECT_EQ(textured->mpProgramSet, Program(kEffectType_SceneSimpleTexture));
    ASSERT_NE(GroupWith(*textured, 43), nullptr);
}

TEST_F(DebugDrawTest, AFullScreenDrawUsesTheStaticQuadUnculledWithEveryOtherTextureEmpty)
{
    RenderPass* pass = AlphaPass();
    QXRenderStateBlock state;
    QXRenderStateBlock::SetField(state, eRSField_CullMode, 2);
    QXRenderStateBlock::SetField(state, eRSField_Stencil, 1);
    DrawParameters parameters;
    EffectParameterGroup* own = parameters.AddGroupForType(mDrawHeap, 13);
    ASSERT_NE(own, nullptr);
    QXEffectProgram* program = Program(kEffectType_SceneSimple);
    DrawCall* draw = pass->AddFullScreenDraw(program, parameters, state, 77);
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->mpProgramSet, program);
    EXPECT_EQ(draw->mSortKey, 77u);
    EXPECT_EQ(draw->mpGeometry, GetStaticGeometry(eStaticGeometry_FullScreenQuad, 0)->mpVertexState.Get());
    EXPECT_EQ(draw->mPrimitiveKind, ePrimitive_TriangleStrip);
    EXPECT_EQ(draw->mCount, 2);
    EXPECT_EQ(draw->mMaxVertex, 4);
    EXPECT_EQ(QXRenderStateBlock::GetField(draw->mRenderState, eRSField_CullMode), 0u);
    EXPECT_EQ(QXRenderStateBlock::GetField(draw->mRenderState, eRSField_Stencil), 1u);
    EXPECT_EQ(GroupWith(*draw, 13), own);
    const EffectParameterGroup* textures = GroupWith(*draw, 61);
    ASSERT_NE(textures, nullptr);
    for (int32_t type = kEffectFirstTextureType; type < kEffectParameterTypeCount; ++type)
    {
        const int32_t binding = textures->GetBinding(textures->FindIndex(type));
        const bool lookup = (type == 80 && GetSmaaAreaLookupTexture() != nullptr) ||
                            (type == 81 && GetSmaaSearchLookupTexture() != nullptr);
        EXPECT_EQ(binding, lookup ? eEffectBinding_Texture : eEffectBinding_None) << type;
    }
}

TEST_F(DebugDrawTest, TheGeometryTemplatesNameTheirSlotsAndRaiseTheirLastUse)
{
    struct Row
    {
        bool (*set)(DrawCall&, uint32_t);
        uint32_t slot;
        uint8_t kind;
        uint16_t count;
        uint16_t maxVertex;
    } rows[] = {
        {&SetDrawFullScreenQuad, eStaticGeometry_FullScreenQuad, ePrimitive_TriangleStrip, 2, 4},
        {&SetDrawCentredQuad, eStaticGeometry_CenteredQuad, ePrimitive_TriangleStrip, 2, 4},
        {&SetDrawSolidSphere, eStaticGeometry_SolidSphere, ePrimitive_TriangleList, 432, 0xFFFF},
        {&SetDrawConeGrid, eStaticGeometry_ConeGrid, ePrimitive_TriangleList, 792, 0xFFFF},
    };
    for (const Row& row : rows)
    {
        DrawCall draw;
        ASSERT_TRUE(row.set(draw, 40)) << row.slot;
        StaticGeometry* geometry = GetStaticGeometry(row.slot, 0);
        EXPECT_EQ(geometry->GetLastUsedFrame(), 40u) << row.slot;
        EXPECT_EQ(draw.mpGeometry, geometry->mpVertexState.Get()) << row.slot;
        EXPECT_EQ(draw.mpIndexBuffer, geometry->mpIndexBuffer.Get()) << row.slot;
        EXPECT_EQ(draw.mPrimitiveKind, row.kind) << row.slot;
        EXPECT_EQ(draw.mCount, row.count) << row.slot;
        EXPECT_EQ(draw.mFirst, 0u);
        EXPECT_EQ(draw.mMinVertex, 0);
        EXPECT_EQ(draw.mMaxVertex, row.maxVertex) << row.slot;
    }
    ReleaseStaticTextures();
    DrawCall draw;
    EXPECT_FALSE(SetDrawFullScreenQuad(draw, 1));
    EXPECT_EQ(draw.mpGeometry, nullptr);
}

// ---- cursors ------------------------------------------------------------------------------------

struct FakeCursor
{
    bool visible = true;
    RenderCursorState state;
    int32_t prepared = 0;
};
std::vector<FakeCursor> gCursors;

int32_t FakeCursorCount()
{
    return static_cast<int32_t>(gCursors.size());
}
bool PrepareFakeCursor(int32_t index, RenderCursorState& state)
{
    if (index < 0 || index >= FakeCursorCount())
        return false;
    FakeCursor& cursor = gCursors[static_cast<size_t>(index)];
    ++cursor.prepared;
    if (!cursor.visible)
        return false;
    state = cursor.state;
    return true;
}

TEST_F(DebugDrawTest, VisibleCursorsWithATextureBecomeBillboardsAtTheirClampedHotSpots)
{
    QXTexture own;
    QXTexture first;
    gCursors.assign(6, FakeCursor{});
    gCursors[0].state = {100, 50, 3.0f, 2.0f, 24.0f, Color(1.0f, 0.0f, 0.0f, 1.0f), &own, &first};
    gCursors[1].visible = false;
    gCursors[1].state = gCursors[0].state;
    gCursors[2].state = {-5, -7, 0.0f, 0.0f, 16.0f, Color(), nullptr, &first};  // clamped, the default's image
    gCursors[3].state = {10, 10, 0.0f, 0.0f, 16.0f, Color(), nullptr, nullptr}; // nothing to draw with
    gCursors[4].state = {0, 1, 0.0f, 0.0f, 16.0f, Color(), &own, nullptr};
    gCursors[5].state = {10, 9999, 0.0f, 0.0f, 16.0f, Color(), &own, nullptr}; // clamped onto the far edge
    GetRenderCursorSource() = RenderCursorSource{&FakeCursorCount, &PrepareFakeCursor};

    RenderView* view = MainView();
    view->DrawCursors();
    for (const FakeCursor& cursor : gCursors)
        EXPECT_EQ(cursor.prepared, 1); // every cursor's hover is updated, drawn or not
    RenderPass* pass = view->GetPass(kDebugDrawDefaultPassType);
    ASSERT_EQ(pass->mRecords.mDrawCount, 3u);
    // Newest first: cursors 4, 2 and 0.
    std::vector<const DrawCall*> draws;
    for (const DrawCall* draw = pass->mRecords.mpDraws; draw != nullptr; draw = draw->mpNext)
        draws.push_back(draw);
    struct Expected
    {
        float x, y, size;
        const QXTexture* texture;
    } expected[] = {{0.0f, 1.0f, 16.0f, &own}, {0.0f, 0.0f, 16.0f, &first}, {103.0f, 48.0f, 24.0f, &own}};
    for (size_t i = 0; i < 3; ++i)
    {
        const float* object = Block(*draws[i], 3);
        ASSERT_NE(object, nullptr) << i;
        EXPECT_NEAR(object[3], expected[i].x, 1e-3f) << i;
        EXPECT_NEAR(object[7], expected[i].y, 1e-3f) << i;
        EXPECT_FLOAT_EQ(object[0], expected[i].size) << i;
        const EffectParameterGroup* textures = GroupWith(*draws[i], 43);
        ASSERT_NE(textures, nullptr) << i;
        EXPECT_EQ(GetSlotPointer<QXTexture>(textures->FindSlot(43), 1), expected[i].texture) << i;
        EXPECT_EQ(QXRenderStateBlock::GetField(draws[i]->mRenderState, eRSField_DepthTest), 0u);
        EXPECT_EQ(QXRenderStateBlock::GetField(draws[i]->mRenderState, eRSField_DepthWrite), 0u);
        EXPECT_EQ(QXRenderStateBlock::GetField(draws[i]->mRenderState, eRSField_DepthFunc), 3u);
    }
    gCursors.clear();
}

TEST_F(DebugDrawTest, WithoutACursorSourceOrAnAlphaPassNothingIsDrawn)
{
    RenderView* view = MainView();
    view->DrawCursors();
    EXPECT_EQ(view->GetPass(kDebugDrawDefaultPassType)->mRecords.mDrawCount, 0u);

    QXTexture own;
    gCursors.assign(1, FakeCursor{});
    gCursors[0].state = {10, 10, 0.0f, 0.0f, 16.0f, Color(), &own, nullptr};
    GetRenderCursorSource() = RenderCursorSource{&FakeCursorCount, &PrepareFakeCursor};
    RenderView* bare = mpDrawGraph->AddView(*mpDrawRecord, RenderViewParams{});
    bare->DrawCursors();
    EXPECT_EQ(gCursors[0].prepared, 1);
    gCursors.clear();
}

// ---- mips ---------------------------------------------------------------------------------------

class MipGenerationTest : public DebugDrawTest
{
protected:
    // The view parameters a slot's first field holds.
    static QXTextureViewParams ViewOf(uint64_t key)
    {
        QXTextureViewParams view;
        view.mFirstSlice = static_cast<uint16_t>(key & 0xFFFF);
        view.mSliceCount = static_cast<uint16_t>(key >> 16 & 0xFFFF);
        view.mFlags = static_cast<uint8_t>(key >> 32 & 0xFF);
        view.mSpare = static_cast<uint8_t>(key >> 40 & 0xFF);
        view.mFirstMip = static_cast<uint8_t>(key >> 48 & 0xFF);
        view.mMipCount = static_cast<uint8_t>(key >> 56 & 0xFF);
        return view;
    }
    int32_t Target(int32_t mips)
    {
        RenderTargetDesc desc = Desc(64, 64);
        desc.mMipCount = mips;
        return mDrawTargets.AddTarget(desc);
    }
    std::vector<RenderPass*> Passes(const RenderView& view) const
    {
        std::vector<RenderPass*> passes;
        for (RenderViewEntry* entry = view.mEntries.mpHead; entry != nullptr; entry = entry->mpNext)
            if (entry->mEntryKind == RenderViewEntry::eKind_Pass)
                passes.push_back(static_cast<RenderPass*>(entry));
        return passes;
    }
};

TEST_F(MipGenerationTest, SixLevelsMakeFivePassesEachReadingTheLevelAbove)
{
    const int32_t id = Target(6);
    ASSERT_GE(id, 0);
    RenderView* view = mpDrawGraph->AddView(*mpDrawRecord, RenderViewParams{});
    ASSERT_TRUE(view->GenerateMips(mDrawTargets, id, 0));
    const std::vector<RenderPass*> passes = Passes(*view);
    ASSERT_EQ(passes.size(), 5u);
    for (int32_t mip = 1; mip <= 5; ++mip)
    {
        const RenderPass& pass = *passes[static_cast<size_t>(mip - 1)];
        EXPECT_EQ(std::string(pass.mpName), "Generate Mip " + std::to_string(mip));
        EXPECT_EQ(pass.mParams.mPassType, kRenderPassTypeNone);
        EXPECT_EQ(pass.mParams.mStateMode, 2);
        EXPECT_EQ(pass.mParams.mTargets.mColor[0].mID, id);
        EXPECT_EQ(pass.mParams.mTargets.mColor[0].mMip, mip);
        EXPECT_EQ(pass.mParams.mTargets.mColor[0].mSlice, 0);
        ASSERT_EQ(pass.mTargetDependencies.mCount, 1u);
        EXPECT_EQ(pass.mTargetDependencies.mpHead->mID, id);
        ASSERT_EQ(pass.mRecords.mDrawCount, 1u);
        const DrawCall& draw = *pass.mRecords.mpDraws;
        EXPECT_EQ(draw.mpProgramSet, QXEffectCache::GetProgram(nullptr, kFrame, kEffectType_MakeMipLevel, 0, 0, 0));
        EXPECT_EQ(draw.mpGeometry, GetStaticGeometry(eStaticGeometry_FullScreenQuad, 0)->mpVertexState.Get());
        const EffectParameterGroup* source = GroupWith(draw, 110);
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->GetBinding(source->FindIndex(110)), eEffectBinding_RenderTarget);
        const uint32_t* slot = source->FindSlot(110);
        const QXTextureViewParams view = ViewOf(GetSlotField(slot, 0));
        EXPECT_EQ(view.mFirstMip, mip - 1);
        EXPECT_EQ(view.mMipCount, 1);
        EXPECT_EQ(static_cast<int32_t>(GetSlotField(slot, 1)), id);
    }
}

TEST_F(MipGenerationTest, OneLevelAddsNothingAndAnUnknownTargetFails)
{
    RenderView* view = mpDrawGraph->AddView(*mpDrawRecord, RenderViewParams{});
    EXPECT_TRUE(view->GenerateMips(mDrawTargets, Target(1), 0));
    EXPECT_EQ(view->mEntries.mCount, 0u);
    EXPECT_FALSE(view->GenerateMips(mDrawTargets, 4000, 0));
    const Vector4 whole(0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_FALSE(view->GenerateArrayMips(mDrawTargets, 4000, 0, &whole, 1, 0));
    EXPECT_TRUE(view->GenerateArrayMips(mDrawTargets, Target(1), 0, &whole, 1, 0));
    EXPECT_EQ(view->mEntries.mCount, 0u);
}

TEST_F(MipGenerationTest, ArrayMipsCoverTheirRectanglesInTheirSlice)
{
    const int32_t id = Target(3);
    RenderView* view = mpDrawGraph->AddView(*mpDrawRecord, RenderViewParams{});
    const Vector4 rectangles[2] = {Vector4(0.0f, 0.0f, 1.0f, 1.0f), Vector4(0.25f, 0.5f, 0.5f, 0.25f)};
    ASSERT_TRUE(view->GenerateArrayMips(mDrawTargets, id, 4, rectangles, 2, 0));
    const std::vector<RenderPass*> passes = Passes(*view);
    ASSERT_EQ(passes.size(), 2u);
    for (int32_t mip = 1; mip <= 2; ++mip)
    {
        const RenderPass& pass = *passes[static_cast<size_t>(mip - 1)];
        EXPECT_EQ(std::string(pass.mpName), "Generate Array 4 Mip " + std::to_string(mip));
        EXPECT_EQ(pass.mParams.mTargets.mColor[0].mMip, mip);
        EXPECT_EQ(pass.mParams.mTargets.mColor[0].mSlice, 4);
        const DrawCall& draw = *pass.mRecords.mpDraws;
        EXPECT_EQ(draw.mpProgramSet,
                  QXEffectCache::GetProgram(nullptr, kFrame, kEffectType_MakeMipLevelArray, 0, 0, 0));
        EXPECT_EQ(draw.mPrimitiveKind, ePrimitive_TriangleList);
        EXPECT_EQ(draw.mCount, 4);
        const QXTextureViewParams source = ViewOf(GetSlotField(GroupWith(draw, 110)->FindSlot(110), 0));
        EXPECT_EQ(source.mFirstMip, mip - 1);
        EXPECT_EQ(source.mFirstSlice, 4);
        EXPECT_EQ(source.mSliceCount, 1);
    }
    // The whole slice spans clip space -1..1 and texture space 0..1; the second rectangle its part.
    const std::vector<float> v = QueuedVertices(passes[0]->mRecords.mpDraws->mpGeometry);
    ASSERT_GE(v.size(), 32u);
    const float whole[16] = {-1, 1, 0, 0, -1, -1, 0, 1, 1, -1, 1, 1, 1, 1, 1, 0};
    const float part[16] = {-0.5f, 0,     0.25f, 0.5f,  -0.5f, -0.5f, 0.25f, 0.75f,
                            0.5f,  -0.5f, 0.75f, 0.75f, 0.5f,  0,     0.75f, 0.5f};
    for (int32_t i = 0; i < 16; ++i)
    {
        EXPECT_FLOAT_EQ(v[static_cast<size_t>(i)], whole[i]) << i;
        EXPECT_FLOAT_EQ(v[static_cast<size_t>(16 + i)], part[i]) << i;
    }
}
} // namespace debug_draw_test
