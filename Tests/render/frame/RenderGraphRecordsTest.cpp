// Building a frame graph's records: views and passes on the frame heap, pass registration by type,
// target use counts, pass sizes and viewports, shared camera-view records, names and draw records.

#include "FrameGraphFixture.h"

#include "render/RenderDefaultRecords.h"
#include "render/effects/EffectParameterGroup.h"
#include "render/frame/DrawSortKeys.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
using RenderGraphRecordsTest = FrameGraphFixture;

TEST_F(RenderGraphRecordsTest, PassesRegisterByTypeAndTheLaterOfOneTypeWins)
{
    RenderView* view = AddView("Main");
    RenderPass* first = view->AddPass(RenderPassParams(5), mTargets);
    RenderPass* second = view->AddPass(RenderPassParams(5), mTargets);
    RenderPass* untyped = view->AddPass(RenderPassParams(), mTargets);
    ASSERT_TRUE(first && second && untyped);
    EXPECT_EQ(view->GetPass(5), second);
    EXPECT_EQ(view->GetPass(17), nullptr) << "type 17 is no type";
    EXPECT_TRUE(view->HasPassType(17));
    EXPECT_TRUE(view->HasPassType(5));
    EXPECT_EQ(view->mEntries.mCount, 3u);
    EXPECT_EQ(mpRecord->mPasses.mCount, 3u);
    EXPECT_EQ(untyped->mParams.mStateMode, 2);
    EXPECT_EQ(RenderPassParams(0).mStateMode, 0);
    EXPECT_EQ(RenderPassParams(14).mStateMode, 0);
    EXPECT_EQ(RenderPassParams(5).mStateMode, 1);
    EXPECT_EQ(RenderPassParams(-2).mStateMode, 1);
}

TEST_F(RenderGraphRecordsTest, LinkingCountsTargetUsesButNotForTheBackBuffer)
{
    const int32_t local = mTargets.AddTarget(Desc(64, 32));
    RenderView* view = AddView("Main");
    view->AddPass(Params(5, local), mTargets);
    RenderPassParams back = Params(6, local);
    back.mbBackBuffer = 1;
    view->AddPass(back, mTargets);
    view->AddTargetDependency(mTargets, local);
    ASSERT_NE(mTargets.FindTarget(local), nullptr);
    EXPECT_EQ(mTargets.FindTarget(local)->mUseCount, 2);
}

TEST_F(RenderGraphRecordsTest, PassSizeAndViewportFollowTargetsViewAndInset)
{
    const int32_t local = mTargets.AddTarget(Desc(200, 100));
    RenderViewParams params;
    params.mViewport = NormalizedViewport{0.5f, 0.5f, 0.5f, 0.0f, 0.0f, 1.0f};
    params.mViewportInset = 2;
    RenderView* view = AddView("Inset", params);
    RenderPass* pass = view->AddPass(Params(5, local), mTargets);
    EXPECT_EQ(pass->mWidth, 200);
    EXPECT_EQ(pass->mHeight, 100);
    EXPECT_EQ(pass->mViewport.mX, 102);
    EXPECT_EQ(pass->mViewport.mY, 2);
    EXPECT_EQ(pass->mViewport.mWidth, 96);
    EXPECT_EQ(pass->mViewport.mHeight, 46);

    RenderPass* empty = view->AddPass(RenderPassParams(6), mTargets);
    EXPECT_EQ(empty->mWidth, 0);
    EXPECT_EQ(empty->mHeight, 0);
    EXPECT_EQ(empty->mViewport.mWidth, 0);
    EXPECT_EQ(empty->mViewport.mX, 0);
    EXPECT_EQ(empty->mViewport.mMaxDepth, 1.0f);

    RenderPassParams sized(7);
    sized.mWidth = 30;
    sized.mHeight = 20;
    EXPECT_EQ(view->AddPass(sized, mTargets)->mViewport.mWidth, 15 - 4);
}

TEST_F(RenderGraphRecordsTest, PassesWithTheSameKeyShareOneCameraView)
{
    const int32_t local = mTargets.AddTarget(Desc(64, 64));
    CameraViewValues camera;
    RenderViewParams params;
    params.mpCamera = &camera;
    params.mClipPlaneCount = 1;
    params.mClipPlanes[0] = Vector4{0.0f, 1.0f, 0.0f, 2.0f};
    RenderView* view = AddView("A", params);
    RenderPass* a = view->AddPass(Params(4, local), mTargets);
    RenderPass* b = view->AddPass(Params(5, local), mTargets);
    EXPECT_EQ(a->mpCameraView, b->mpCameraView);
    params.mClipPlanes[0].w = 3.0f;
    RenderView* other = AddView("B", params);
    RenderPass* c = other->AddPass(Params(5, local), mTargets);
    EXPECT_NE(c->mpCameraView, a->mpCameraView) << "one clip-plane component differs";
    EXPECT_EQ(mpRecord->mCameraViews.mCount, 2u);
}

TEST_F(RenderGraphRecordsTest, AViewWithoutCameraGetsOneOnTheHeap)
{
    RenderView* view = AddView("Own");
    ASSERT_NE(view->mParams.mpCamera, nullptr);
    EXPECT_EQ(view->mParams.mpCamera->mFarClip, 1.0f);
    CameraViewValues camera;
    RenderViewParams params;
    params.mpCamera = &camera;
    EXPECT_EQ(AddView("Given", params)->mParams.mpCamera, &camera);
}

TEST_F(RenderGraphRecordsTest, ViewsLinkInOrderAndSceneKindsJoinTheRecord)
{
    RenderView* main = AddView("Main");
    RenderViewParams compute;
    compute.mViewKind = 8;
    RenderView* lights = AddView("Lights", compute);
    RenderView* first = mGraph.AddViewFirst(*mpRecord, RenderViewParams{});
    EXPECT_EQ(mGraph.GetViews().mpHead, first);
    EXPECT_EQ(first->mpNextInFrame, main);
    EXPECT_EQ(mGraph.GetViews().mpTail, lights);
    EXPECT_EQ(mpRecord->mSceneViews.mCount, 2u) << "kind 8 is no scene view";
    RenderViewParams kind2;
    kind2.mViewKind = 2;
    kind2.mVisibilityBitCount = 40;
    RenderView* flagged = AddView("Flagged", kind2);
    EXPECT_EQ(flagged->mFlags & RenderView::kFlagKind2Or4, RenderView::kFlagKind2Or4);
    EXPECT_FALSE(flagged->IsVisible(33));
    flagged->MarkVisible(33);
    EXPECT_TRUE(flagged->IsVisible(33));
    EXPECT_TRUE(flagged->IsVisible(0xFFFFFFFFu)) << "indices past the set take part";
}

TEST_F(RenderGraphRecordsTest, NamesAreFormattedAndCutToTheBuffer)
{
    RenderView* view = AddView("View %d");
    EXPECT_STREQ(view->mpName, "View %d");
    view->SetName("Scene \"%s\" %d", "GBuffer", 3);
    EXPECT_STREQ(view->mpName, "Scene \"GBuffer\" 3");
    const std::string longName(2000, 'x');
    RenderPass* pass = view->AddPass(RenderPassParams(), mTargets);
    EXPECT_STREQ(pass->mpName, "Pass");
    pass->SetName("%s", longName.c_str());
    EXPECT_EQ(std::string(pass->mpName), longName.substr(0, 1023));
}

std::string Printed(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return std::string(text);
}

// Names the frame writes itself (%s, %d and %% only) come out as vsnprintf writes them, and every
// other format still goes through it.
TEST_F(RenderGraphRecordsTest, PlainNamesReadAsPrintfWritesThem)
{
    const std::string longName(1500, 'y');
    const std::string nearlyFull(1020, 'z');
    struct Case
    {
        const char* format;
        const char* text;
        int number;
    };
    const Case cases[] = {
        {"Final", nullptr, 0},       {"%s", "Hero Camera", 0},
        {"Scene \"%s\"", "e2e", 0},  {"Generate Mip %d", nullptr, -2147483647 - 1},
        {"%d%%", nullptr, 42},       {"Post Effect \"%s\", pass %d", "Glow", 12},
        {"%s", longName.c_str(), 0}, {"%s tail %d", nearlyFull.c_str(), 123456},
        {"%s", nullptr, 0},          {"%5d wide", nullptr, 7},
        {"%x", nullptr, 255},
    };
    RenderView* view = AddView("View");
    RenderPass* pass = view->AddPass(RenderPassParams(), mTargets);
    for (const Case& c : cases)
    {
        const bool hasString = std::strstr(c.format, "%s") != nullptr;
        const bool stringFirst = hasString && (std::strstr(c.format, "%d") == nullptr ||
                                               std::strstr(c.format, "%s") < std::strstr(c.format, "%d"));
        if (stringFirst)
        {
            pass->SetName(c.format, c.text, c.number);
            EXPECT_EQ(std::string(pass->mpName), Printed(c.format, c.text, c.number)) << c.format;
        }
        else
        {
            view->SetName(c.format, c.number);
            EXPECT_EQ(std::string(view->mpName), Printed(c.format, c.number)) << c.format;
        }
    }
}

TEST_F(RenderGraphRecordsTest, RecordsGoToTheRegisteredPassWithItsParameters)
{
    RenderView* view = AddView("Main");
    EXPECT_EQ(view->NewDraw(5), nullptr) << "no pass of that type";
    RenderPass* pass = view->AddPass(RenderPassParams(5), mTargets);
    DrawCall* draw = view->NewDraw(5);
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->mpPassParameters, &pass->mParameters);
    draw->SetSortKey(1, -2, 7);
    EXPECT_EQ(draw->mSortKey, MakeDrawSortKeyNoDepth(1, -2, 7));
    draw->SetPrimitiveRange(4, 6, 30, 2);
    EXPECT_EQ(draw->mPrimitiveKind, 4);
    EXPECT_EQ(draw->mCount, 30);
    EXPECT_EQ(draw->mVisibilityIndex, 0xFFFFFFFFu);
    EXPECT_EQ(view->NewDispatchInPass3(), nullptr);
    view->AddPass(RenderPassParams(3), mTargets);
    DispatchCall* dispatch = view->NewDispatchInPass3();
    ASSERT_NE(dispatch, nullptr);
    EXPECT_EQ(dispatch->mThreadCounts[2], 1u);
    EXPECT_EQ(view->GetPass(3)->mRecords.mDispatchCount, 1u);
    EXPECT_EQ(pass->mRecords.mDrawCount, 1u);
}

TEST_F(RenderGraphRecordsTest, MainPassesAreTypesThreeToEightNamedByType)
{
    const int32_t local = mTargets.AddTarget(Desc(64, 64));
    RenderView* view = AddView("Main");
    MainPassesRequest request;
    request.mbLightAssignment = true;
    request.mTargets.mColor[0].mID = local;
    request.mbClearColor = 1;
    request.mClearColor[1] = 0.5f;
    view->AddMainPasses(mTargets, request);
    const char* names[] = {"Main_Compute", "Main_Shadows",          "Main_NoShadows",
                           "Main_Alpha",   "Main_AfterPostEffects", "Main_AfterAntialiasing"};
    for (int32_t type = 3; type <= 8; ++type)
    {
        const RenderPass* pass = view->GetPass(type);
        ASSERT_NE(pass, nullptr) << type;
        EXPECT_STREQ(pass->mpName, names[type - 3]);
        EXPECT_EQ(pass->mParams.mStateMode, 1);
        EXPECT_EQ(pass->mParams.mbClearOnTargetChange, type == 3 ? 1 : 0);
        EXPECT_EQ(pass->mParams.mbClearColor, type == 3 ? 1 : 0);
        EXPECT_EQ(pass->mParams.mTargets.mColor[0].mID, local);
    }
    EXPECT_EQ(view->GetPass(3)->mParams.mClearColor[1], 0.5f);
    EXPECT_EQ(mTargets.FindTarget(local)->mUseCount, 6);
    ASSERT_NE(view->mpLightAssignmentView, nullptr);
    EXPECT_STREQ(view->mpLightAssignmentView->mpName, "Main Light Assignment");
    EXPECT_EQ(view->mpLightAssignmentView->mParams.mViewKind, 8);
    EXPECT_EQ(view->mEntries.mpHead->mEntryKind, RenderViewEntry::eKind_SubView) << "the light view runs first";
    EXPECT_EQ(view->AddLightAssignmentView(mTargets, 8, 8), view->mpLightAssignmentView) << "at most one";
    EXPECT_EQ(view->mEntries.mCount, 7u);
    EXPECT_EQ(view->mpLightAssignmentView->AddLightAssignmentView(mTargets, 8, 8), nullptr) << "kind 8 has none";
    EXPECT_STREQ(GetMainPassName(15), "Main_Lines_GBuffer");
    EXPECT_EQ(GetMainPassName(9), nullptr);
}

TEST_F(RenderGraphRecordsTest, SetupBindsTheFrameTargetsEveryPassInherits)
{
    mGraph.Setup();
    EffectParameterGroup* group = mGraph.GetParameterGroup();
    ASSERT_NE(group, nullptr);
    mGraph.Setup();
    EXPECT_EQ(mGraph.GetParameterGroup(), group) << "bound once";
    RenderView* view = AddView("Main");
    const RenderPass* pass = view->AddPass(RenderPassParams(5), mTargets);
    for (uint32_t type : {57u, 58u, 59u, 60u, 61u, 62u, 63u, 64u, 75u})
    {
        EXPECT_TRUE(mGraph.GetParameters().mMask.Test(type)) << type;
        EXPECT_TRUE(pass->mParameters.mMask.Test(type)) << type;
    }
    EXPECT_FALSE(pass->mParameters.mMask.Test(82u));
}

// Every graph's frame-wide group lays its types out as a group made for them does, binds each frame
// target to its id, and is the graph's own: rebinding one graph's entry leaves every other graph's
// alone, later ones included.
TEST_F(RenderGraphRecordsTest, EachGraphBindsTheFrameTargetsInABlockOfItsOwn)
{
    struct Binding
    {
        int32_t type;
        uint32_t targetID;
        bool bStencilView;
    };
    const Binding bindings[] = {{57, 4, false}, {58, 9, false},  {59, 10, false}, {60, 4, true},  {61, 6, false},
                                {62, 7, false}, {63, 12, false}, {64, 13, false}, {75, 40, false}};
    QXTextureViewParams stencilView;
    stencilView.mFlags = QXTextureViewParams::eFlag_AlternateFormat;
    const uint64_t plainKey = QXTextureViewParams{}.GetKey();
    const uint64_t stencilKey = stencilView.GetKey();

    LinearHeap otherHeap{0x4000, -1, eMiscAlloc};
    RenderFrameGraph other(otherHeap, 7, nullptr);
    mGraph.Setup();
    other.Setup();
    for (RenderFrameGraph* graph : {&mGraph, &other})
    {
        const EffectParameterGroup* group = graph->GetParameterGroup();
        ASSERT_NE(group, nullptr);
        EffectParameterMask mask;
        for (int32_t i = 0; i < group->mCount; ++i)
            mask.Set(static_cast<uint32_t>(group->GetType(i)));
        LinearHeap layoutHeap{0x1000, -1, eMiscAlloc};
        EffectParameterGroup laidOut;
        ASSERT_TRUE(laidOut.Init(layoutHeap, mask));
        ASSERT_EQ(group->mCount, laidOut.mCount);
        EXPECT_EQ(group->mBlockSize, laidOut.mBlockSize);
        for (int32_t i = 0; i < group->mCount; ++i)
        {
            EXPECT_EQ(group->GetType(i), laidOut.GetType(i)) << i;
            EXPECT_EQ(group->GetSlot(i) - group->mpBlock, laidOut.GetSlot(i) - laidOut.mpBlock) << i;
        }
        for (const Binding& binding : bindings)
        {
            const int32_t index = group->FindIndex(binding.type);
            ASSERT_GE(index, 0) << binding.type;
            EXPECT_EQ(group->GetBinding(index), eEffectBinding_RenderTarget) << binding.type;
            EXPECT_EQ(GetSlotField(group->GetSlot(index), 1), binding.targetID) << binding.type;
            EXPECT_EQ(GetSlotField(group->GetSlot(index), 0), binding.bStencilView ? stencilKey : plainKey)
                << binding.type;
        }
    }
    EffectParameterGroup* mine = mGraph.GetParameterGroup();
    ASSERT_NE(mine->mpBlock, other.GetParameterGroup()->mpBlock);
    mine->SetRenderTargetTexture(57, 99, true, QXTextureViewParams{});
    LinearHeap laterHeap{0x4000, -1, eMiscAlloc};
    RenderFrameGraph later(laterHeap, 8, nullptr);
    later.Setup();
    for (const RenderFrameGraph* graph : {&other, &later})
    {
        const EffectParameterGroup* group = graph->GetParameterGroup();
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->GetBinding(group->FindIndex(57)), eEffectBinding_RenderTarget);
        EXPECT_EQ(GetSlotField(group->FindSlot(57), 1), 4u);
    }
    EXPECT_EQ(GetSlotField(mine->FindSlot(57), 1), 99u);
    other.Clear();
    later.Clear();
}

TEST_F(RenderGraphRecordsTest, ClearEmptiesTheListsAndTheCallbacks)
{
    RenderView* view = AddView("Main");
    RenderView* sub = view->AddSubViewCopy(RenderSubViewOptions{1, 1, 0});
    ASSERT_NE(sub, nullptr);
    sub->AddPass(RenderPassParams(), mTargets);
    mGraph.Clear();
    EXPECT_EQ(mGraph.GetViews().mCount, 0u);
    EXPECT_EQ(mGraph.GetSceneRecords().mCount, 0u);
    EXPECT_EQ(view->mEntries.mCount, 0u);
    EXPECT_EQ(sub->mEntries.mCount, 0u);
    EXPECT_FALSE(mGraph.Execute(RenderFrameGraph::ExecuteContext{}));
}
} // namespace
