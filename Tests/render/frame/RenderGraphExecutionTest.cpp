// Executing a frame graph: records issued in key order (dispatches first, draw kind 0 never), when a
// pass runs, clears on target change, target uses given back by passes that run and passes that do
// not, the target stack's limit, and the present only after a back-buffer pass.

#include "FrameGraphFixture.h"
#include "core/Assert.h"

#include "d3d11/recording/RecordingControl.h"
#include "render/frame/DrawSortKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace
{
using RenderGraphExecutionTest = FrameGraphFixture;

TEST_F(RenderGraphExecutionTest, RecordsIssueInKeyOrderDispatchesFirst)
{
    const int32_t local = mTargets.AddTarget(Desc(32, 32));
    RenderView* view = AddView("Main");
    RenderPass* pass = view->AddPass(Params(5, local), mTargets);
    std::vector<uint64_t> keys;
    for (int32_t i = 0; i < 40; ++i)
        keys.push_back(MakeDrawSortKey(i % 3, i % 7 - 3, i, static_cast<float>(i * 5)));
    std::mt19937 random(7);
    std::shuffle(keys.begin(), keys.end(), random);
    std::vector<std::string> expected;
    for (size_t i = 0; i < keys.size(); ++i)
    {
        DrawCall* draw = pass->NewDraw();
        draw->mSortKey = keys[i];
        draw->mPrimitiveKind = i % 5 == 0 ? 0 : 4;
        if (draw->mPrimitiveKind != 0)
            expected.push_back(LoggingObserver::Key("draw", keys[i]));
        if (i % 4 == 0)
            pass->NewDispatch()->mSortKey = keys[i];
    }
    std::vector<std::string> dispatches;
    for (size_t i = 0; i < keys.size(); i += 4)
        dispatches.push_back(LoggingObserver::Key("dispatch", keys[i]));
    std::sort(expected.begin(), expected.end());
    std::sort(dispatches.begin(), dispatches.end());
    expected.insert(expected.begin(), dispatches.begin(), dispatches.end());

    Execute();
    EXPECT_EQ(mObserver.mIssued, expected);
}

TEST_F(RenderGraphExecutionTest, EqualKeysKeepInsertionOrderAndHiddenRecordsStayOut)
{
    RenderViewParams params;
    params.mVisibilityBitCount = 8;
    RenderView* view = AddView("Main", params);
    view->MarkVisible(1);
    RenderPass* pass = view->AddPass(RenderPassParams(5), mTargets);
    std::vector<const DrawCall*> added;
    for (uint32_t i = 0; i < 6; ++i)
    {
        DrawCall* draw = pass->NewDraw();
        draw->mPrimitiveKind = 4;
        draw->mVisibilityIndex = i == 2 ? 0u : (i == 3 ? 1u : 0xFFFFFFFFu);
        added.push_back(draw);
    }
    struct Order : LoggingObserver
    {
        void OnDraw(const DrawCall& draw, uint64_t) override { mDraws.push_back(&draw); }
        std::vector<const DrawCall*> mDraws;
    } order;
    mTable.ResetUses();
    RenderFrameGraph::ExecuteContext context;
    context.mpObserver = &order;
    mGraph.Execute(context);
    const std::vector<const DrawCall*> expected{added[0], added[1], added[3], added[4], added[5]};
    EXPECT_EQ(order.mDraws, expected) << "bit 0 is not set; bit 1 is";
}

TEST_F(RenderGraphExecutionTest, LongPassesSortStablyToo)
{
    // Draw keys (low bits always zero), keys differing only in a few middle bits, keys spread over
    // all 64 bits with many ties, keys all alike, draw keys over every layer, priority, order and
    // depth, and keys differing in twelve bits; runs of lengths that take from one to many digits of
    // different widths.
    struct Case
    {
        size_t count;
        int32_t keys;
    };
    const Case cases[] = {{600, 0},  {6000, 0}, {600, 1},  {6000, 1},  {6000, 2}, {60, 2},
                          {5000, 3}, {50, 4},   {3000, 4}, {40000, 4}, {700, 5},  {40000, 5}};
    for (const Case& c : cases)
    {
        RenderView* view = AddView("Main");
        RenderPass* pass = view->AddPass(RenderPassParams(5), mTargets);
        std::mt19937_64 random(3 + c.count + static_cast<size_t>(c.keys));
        struct Added
        {
            uint64_t key;
            const DrawCall* draw;
        };
        std::vector<Added> added;
        for (size_t i = 0; i < c.count; ++i)
        {
            DrawCall* draw = pass->NewDraw();
            if (c.keys == 0)
                draw->mSortKey =
                    MakeDrawSortKey(static_cast<int32_t>(random() % 3), static_cast<int32_t>(random() % 5),
                                    static_cast<int32_t>(random() % 4), static_cast<float>(random() % 3) * 80.0f);
            else if (c.keys == 1)
                draw->mSortKey = (random() % 13) << 30 | uint64_t{1} << 63;
            else if (c.keys == 2)
                draw->mSortKey = random() % 40 * 0x0123456789ABCDEFull;
            else if (c.keys == 3)
                draw->mSortKey = 0x5000;
            else if (c.keys == 4)
                draw->mSortKey =
                    MakeDrawSortKey(static_cast<int32_t>(random() % 4), static_cast<int32_t>(random() % 64) - 32,
                                    static_cast<int32_t>(random() % 1100), static_cast<float>(random() % 2100) * 0.1f);
            else
                draw->mSortKey = (random() & 0xFFF) << 20;
            draw->mPrimitiveKind = i % 9 == 0 ? 0 : 4;
            if (draw->mPrimitiveKind != 0)
                added.push_back(Added{draw->mSortKey, draw});
        }
        std::stable_sort(added.begin(), added.end(), [](const Added& a, const Added& b) { return a.key < b.key; });
        const DrawCall* const* ordered = nullptr;
        ASSERT_EQ(OrderRenderPassDraws(*pass, *view, ordered), added.size()) << c.count << " " << c.keys;
        for (size_t i = 0; i < added.size(); ++i)
            ASSERT_EQ(ordered[i], added[i].draw) << i << " " << c.count << " " << c.keys;
    }
}

TEST_F(RenderGraphExecutionTest, PassRunsByItsMasks)
{
    struct Case
    {
        uint32_t required, anyOf, bits;
        bool runs;
    };
    const Case cases[] = {
        {0, 0, 0, true},          {0x20, 0, 0x20, true},     {0x20, 0, 0x10, false}, {0x30, 0, 0x10, false},
        {0x30, 0, 0x30, true},    {0, 0x20, 0, false},       {0, 0x20, 0x20, true},  {0x10, 0x20, 0x20, true},
        {0x10, 0x20, 0x10, true}, {0x10, 0x20, 0x40, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RenderPassRuns(c.required, c.anyOf, c.bits), c.runs) << c.required << " " << c.anyOf << " " << c.bits;
}

TEST_F(RenderGraphExecutionTest, SceneClearRunsOnlyWhenItsScenePassHasRecords)
{
    const int32_t local = mTargets.AddTarget(Desc(32, 32));
    for (bool withRecords : {false, true})
    {
        RenderView* view = AddView(withRecords ? "With" : "Without");
        RenderPassParams clear = Params(17, local);
        clear.mAnyPassTypes = 1u << 5;
        clear.mbClearColor = 1;
        view->AddPass(clear, mTargets)->SetName("Scene Clear");
        RenderPass* scene = view->AddPass(Params(5, local), mTargets);
        scene->SetName("Scene");
        if (withRecords)
            scene->NewDraw()->mPrimitiveKind = 4;
    }
    Execute();
    const std::vector<std::string> expected{"view Without", "skip Scene Clear",         "skip Scene", "end Without",
                                            "view With",    "pass Scene Clear clear c", "pass Scene", "end With"};
    EXPECT_EQ(mObserver.mLog, expected);
}

TEST_F(RenderGraphExecutionTest, SecondPassOnTheSameTargetsClearsNothing)
{
    const int32_t color = mTargets.AddTarget(Desc(32, 32));
    const int32_t depthA = mTargets.AddTarget(Desc(32, 32, 22));
    const int32_t depthB = mTargets.AddTarget(Desc(32, 32, 22));
    RenderView* view = AddView("Main");
    const char* names[] = {"First", "Second", "Third"};
    const int32_t depths[] = {depthA, depthA, depthB};
    for (int32_t i = 0; i < 3; ++i)
    {
        RenderPassParams params = Params(17, color, depths[i]);
        params.mbClearOnTargetChange = 1;
        RenderPass* pass = view->AddPass(params, mTargets);
        pass->SetName("%s", names[i]);
        pass->NewDraw()->mPrimitiveKind = 4;
    }
    const uint32_t colorClears = d3d11rec::CallCount("ClearRenderTargetView");
    Execute();
    const std::vector<std::string> expected{"view Main", "pass First clear cds", "pass Second", "pass Third clear ds",
                                            "end Main"};
    EXPECT_EQ(mObserver.mLog, expected);
    EXPECT_EQ(d3d11rec::CallCount("ClearRenderTargetView") - colorClears, 1u)
        << "the second clear never reached the device";
}

// A post effect's last pass into the back buffer keeps its description's target ids; the passes
// into the back buffer after it (the final views, the debug view) find the back buffer still bound
// and clear nothing away.
TEST_F(RenderGraphExecutionTest, PassesIntoTheBackBufferKeepWhatTheOnesBeforeDrew)
{
    const int32_t color = mTargets.AddTarget(Desc(32, 32));
    RenderView* view = AddView("Main");
    RenderPassParams resolve = Params(17, color);
    resolve.mbBackBuffer = 1;
    resolve.mbClearColor = 1;
    resolve.mbClearOnTargetChange = 1;
    RenderPass* first = view->AddPass(resolve, mTargets);
    first->SetName("Resolve");
    first->NewDraw()->mPrimitiveKind = 4;
    RenderPassParams after;
    after.mbBackBuffer = 1;
    after.mbClearDepth = 1;
    after.mbClearOnTargetChange = 1;
    view->AddPass(after, mTargets)->SetName("After");
    EXPECT_TRUE(Execute());
    const std::vector<std::string> expected{"view Main", "pass Resolve clear cds", "pass After clear d", "end Main"};
    EXPECT_EQ(mObserver.mLog, expected);
}

TEST_F(RenderGraphExecutionTest, SkippedPassesAndDisabledViewsGiveTheirTargetsBack)
{
    const int32_t a = mTargets.AddTarget(Desc(32, 32));
    const int32_t b = mTargets.AddTarget(Desc(16, 16));
    RenderView* view = AddView("Main");
    RenderPassParams notRunning = Params(17, a);
    notRunning.mRequiredPassTypes = 1u << 9;
    view->AddPass(notRunning, mTargets);
    RenderPassParams disabled = Params(17, b);
    disabled.mbEnabled = 0;
    view->AddPass(disabled, mTargets)->AddTargetDependency(mTargets, a);
    RenderViewParams off;
    off.mbEnabled = 0;
    RenderView* hidden = AddView("Hidden", off);
    RenderView* sub = hidden->AddSubViewCopy(RenderSubViewOptions{1, 1, 0});
    sub->AddPass(Params(17, b), mTargets)->NewDraw()->mPrimitiveKind = 4;
    hidden->AddTargetDependency(mTargets, b);
    ASSERT_TRUE(UpdateFrameTargets(mTable, mHeap, mTargets, kFrame));
    mTable.ResetUses();
    // The textures are taken as a drawing pass would, to see them go back.
    ASSERT_NE(mTable.Acquire(a, kFrame), nullptr);
    ASSERT_NE(mTable.Acquire(b, kFrame), nullptr);
    EXPECT_EQ(RenderTargetPool::GetUsedCount(), 2);
    RenderFrameGraph::ExecuteContext context;
    context.mpFrameTargets = &mTable;
    context.mpObserver = &mObserver;
    EXPECT_FALSE(mGraph.Execute(context));
    EXPECT_EQ(mTable.GetEntry(a)->mRemainingUses, 0);
    EXPECT_EQ(mTable.GetEntry(b)->mRemainingUses, 0);
    EXPECT_EQ(RenderTargetPool::GetUsedCount(), 0) << "every frame-local target is back in the pool";
}

TEST_F(RenderGraphExecutionTest, OnlyABackBufferPassAsksForThePresent)
{
    const int32_t local = mTargets.AddTarget(Desc(32, 32));
    RenderView* view = AddView("Main");
    RenderPassParams offscreen = Params(17, local);
    offscreen.mbClearColor = 1;
    view->AddPass(offscreen, mTargets);
    EXPECT_FALSE(Execute()) << "nothing drew into the back buffer";

    RenderPassParams back;
    back.mbBackBuffer = 1;
    back.mbClearColor = 1;
    view->AddPass(back, mTargets);
    EXPECT_TRUE(Execute());
}

TEST_F(RenderGraphExecutionTest, AFifthPushOnTheTargetStackIsRefused)
{
    RenderExecuteState state;
    RenderExecuteState::StackEntry entry;
    for (int32_t i = 1; i < RenderExecuteState::kStackSize; ++i)
    {
        entry.mTargets.mColor[0].mID = 50 + i;
        EXPECT_TRUE(PushRenderTargetStack(state, entry));
    }
    EXPECT_EQ(state.mTop, 3);
    entry.mTargets.mColor[0].mID = 99;
#if ENGINE_ASSERTS_ENABLED
    EXPECT_DEATH(PushRenderTargetStack(state, entry), "kStackSize");
#else
    EXPECT_FALSE(PushRenderTargetStack(state, entry));
    EXPECT_EQ(state.mRefusedPushes, 1u);
#endif
    EXPECT_EQ(state.mTop, 3);
    EXPECT_EQ(state.mStack[3].mTargets.mColor[0].mID, 53) << "the binding is kept";
}

TEST_F(RenderGraphExecutionTest, SubViewsKeepingTheirParentPushAndRestore)
{
    const int32_t a = mTargets.AddTarget(Desc(32, 32));
    const int32_t b = mTargets.AddTarget(Desc(32, 32));
    RenderView* view = AddView("Main");
    view->AddPass(Params(17, a), mTargets)->NewDraw()->mPrimitiveKind = 4;
    RenderView* sub = view->AddSubViewCopy(RenderSubViewOptions{1, 1, 0});
    sub->SetName("Sub");
    sub->AddPass(Params(17, b), mTargets)->NewDraw()->mPrimitiveKind = 4;
    bool called = false;
    struct Check
    {
        static void After(RenderView&, uint32_t frame, void* data)
        {
            *static_cast<bool*>(data) = frame == static_cast<uint32_t>(kFrame);
        }
    };
    sub->AddPostExecuteCallback(&Check::After, &called);
    Execute();
    const std::vector<std::string> expected{"view Main", "pass Pass", "view Sub", "pass Pass", "end Sub", "end Main"};
    EXPECT_EQ(mObserver.mLog, expected);
    EXPECT_TRUE(called);
    EXPECT_EQ(sub->mPostExecuteCallbacks.mCount, 0u) << "callbacks run once";
}
} // namespace
