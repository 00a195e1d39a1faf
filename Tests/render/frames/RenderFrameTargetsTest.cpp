// A frame's render targets by id: frame-local ids from 50 in the order they are added, full mip
// chains, names, use counting (also through reference lists), descriptions of built-in and local
// targets, pass sizes and clear values.

#include "core/memory/LinearHeap.h"
#include "render/RenderFrameTargets.h"
#include "render/RenderTargetIDSet.h"
#include "render/RenderTargetReadBack.h"
#include "render/config/RenderDevice.h"
#include "render/config/RenderFeatures.h"
#include "render/config/RenderTargetTable.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace
{
class RenderFrameTargetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RenderDevice::GetRenderViewSize(mViewWidth, mViewHeight);
        RenderDevice::SetRenderViewSize(800, 600);
        RenderFeatures::SetResolutionScale(1.0f);
        BuildRenderTargetTable(0);
    }
    void TearDown() override { RenderDevice::SetRenderViewSize(mViewWidth, mViewHeight); }

    static RenderTargetDesc Desc(int32_t width, int32_t height, int32_t mips = 1)
    {
        RenderTargetDesc desc;
        desc.mWidth = width;
        desc.mHeight = height;
        desc.mMipCount = mips;
        return desc;
    }

    LinearHeap mHeap{0x4000, -1, eMiscAlloc};
    int32_t mViewWidth = 0;
    int32_t mViewHeight = 0;
};

TEST_F(RenderFrameTargetsTest, LocalIdsStartAt50EveryFrame)
{
    for (int32_t frame = 0; frame < 2; ++frame)
    {
        mHeap.Reset();
        RenderFrameTargets targets(mHeap);
        EXPECT_EQ(targets.GetNextID(), 50);
        EXPECT_EQ(targets.AddTarget(Desc(16, 16)), 50);
        EXPECT_EQ(targets.AddSimpleTarget(8, 8, 5, 2), 51);
        RenderTargetDesc simple;
        ASSERT_TRUE(targets.GetTargetDesc(51, simple));
        EXPECT_EQ(simple.mWidth, 8);
        EXPECT_EQ(simple.mUsage, 5);
        EXPECT_EQ(simple.mTextureSetting, 2);
        EXPECT_EQ(simple.mKind, 1);
        EXPECT_EQ(simple.mMipCount, 1);
        EXPECT_EQ(simple.mResourceUsage, 3);
        EXPECT_EQ(simple.mClearDepth, 1.0f);
        EXPECT_EQ(targets.GetNextID(), 52);
    }
}

// Targets are plain values on the frame heap: adding them leaves the heap no object to destroy, and
// a frame after a reset starts from fresh nodes (every field as described, none from the frame before).
TEST_F(RenderFrameTargetsTest, TargetsLeaveTheHeapNothingToDestroyAndStartFreshEachFrame)
{
    for (int32_t frame = 0; frame < 2; ++frame)
    {
        SCOPED_TRACE(frame);
        mHeap.Reset();
        RenderFrameTargets targets(mHeap);
        const int32_t objects = mHeap.GetObjectCount();
        RenderTargetDesc desc = Desc(32, 16);
        desc.mUsage = 7 + frame;
        const int32_t first = targets.AddTarget(desc);
        const int32_t second = targets.AddTextureTarget(nullptr, nullptr, Desc(8, 8));
        EXPECT_EQ(mHeap.GetObjectCount(), objects);
        if (frame == 0)
        {
            targets.SetLiteralTargetName(first, "named in the first frame only");
            targets.AddUse(first);
            continue;
        }
        const RenderFrameTargets::Node* node = targets.FindTarget(first);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->mID, 50);
        EXPECT_EQ(node->mpPrev, nullptr);
        EXPECT_EQ(node->mpName, nullptr);
        EXPECT_EQ(node->mpReadBack, nullptr);
        EXPECT_EQ(node->mpTexture, nullptr);
        EXPECT_EQ(node->mUseCount, 0);
        EXPECT_EQ(node->mDesc.mWidth, 32);
        EXPECT_EQ(node->mDesc.mHeight, 16);
        EXPECT_EQ(node->mDesc.mUsage, 8);
        const RenderFrameTargets::Node* next = targets.FindTarget(second);
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(node->mpNext, next);
        EXPECT_EQ(next->mpPrev, node);
        EXPECT_EQ(next->mpNext, nullptr);
        EXPECT_EQ(next->mUseCount, 1);
        EXPECT_EQ(targets.GetFirstTarget(), node);
    }
}

TEST_F(RenderFrameTargetsTest, AMipCountOfZeroBecomesTheFullChain)
{
    struct Case
    {
        int32_t width;
        int32_t height;
        int32_t mips;
    };
    // One level plus one per halving while both halves stay at least one texel.
    const Case cases[] = {{256, 256, 9}, {256, 64, 7}, {1, 1, 1}, {3, 2, 2}, {1024, 1, 1}};
    RenderFrameTargets targets(mHeap);
    for (const Case& c : cases)
    {
        const int32_t id = targets.AddTarget(Desc(c.width, c.height, 0));
        RenderTargetDesc desc;
        ASSERT_TRUE(targets.GetTargetDesc(id, desc));
        EXPECT_EQ(desc.mMipCount, c.mips) << c.width << "x" << c.height;
    }
    const int32_t kept = targets.AddTarget(Desc(256, 256, 3));
    RenderTargetDesc desc;
    ASSERT_TRUE(targets.GetTargetDesc(kept, desc));
    EXPECT_EQ(desc.mMipCount, 3) << "a count asked for stays";
}

TEST_F(RenderFrameTargetsTest, NamesAreFormattedCutAndSetOnLocalTargetsOnly)
{
    RenderFrameTargets targets(mHeap);
    const int32_t id = targets.AddTarget(Desc(4, 4));
    targets.SetTargetName(id, "Shadow %d of %s", 3, "sun");
    ASSERT_NE(targets.FindTarget(id)->mpName, nullptr);
    EXPECT_STREQ(targets.FindTarget(id)->mpName, "Shadow 3 of sun");
    const std::string longName(1500, 'x');
    targets.SetTargetName(id, "%s", longName.c_str());
    EXPECT_EQ(std::string(targets.FindTarget(id)->mpName), longName.substr(0, 1023));
    // A name without a conversion is kept as a copy of its own (the caller's text may go), and "%%"
    // still formats.
    static const char kPlain[] = "EnvLight Shadow Cache";
    targets.SetTargetName(id, kPlain);
    EXPECT_STREQ(targets.FindTarget(id)->mpName, kPlain);
    EXPECT_NE(targets.FindTarget(id)->mpName, kPlain);
    targets.SetTargetName(id, "100%% full");
    EXPECT_STREQ(targets.FindTarget(id)->mpName, "100% full");
    targets.SetTargetName(4, "built-in");
    targets.SetTargetName(77, "unknown");
    EXPECT_EQ(targets.FindTarget(4), nullptr);
    EXPECT_EQ(targets.FindTarget(77), nullptr);
    // A literal name is the literal itself, "%" and all; a null one leaves the name as it was.
    targets.SetLiteralTargetName(id, kPlain);
    EXPECT_EQ(targets.FindTarget(id)->mpName, kPlain);
    targets.SetLiteralTargetName(id, "100% literal");
    EXPECT_STREQ(targets.FindTarget(id)->mpName, "100% literal");
    targets.SetLiteralTargetName(id, nullptr);
    EXPECT_STREQ(targets.FindTarget(id)->mpName, "100% literal");
    targets.SetLiteralTargetName(4, kPlain);
    targets.SetLiteralTargetName(77, kPlain);
    EXPECT_EQ(targets.FindTarget(4), nullptr);
    EXPECT_EQ(targets.FindTarget(77), nullptr);
}

TEST_F(RenderFrameTargetsTest, UsesCountPerTargetAndIgnoreNoneAndUnknownIds)
{
    RenderFrameTargets targets(mHeap);
    const int32_t local = targets.AddTarget(Desc(4, 4));
    RenderTargetIDSet pass(eRenderTargetID_BackBuffer);
    pass.SetColor(local, 1, 0, 0);
    pass.SetColor(eRenderTargetID_BackBuffer, 2, 0, 0);
    pass.SetDepth(eRenderTargetID_DepthBuffer, 0, 0);
    targets.MarkUsed(pass);
    targets.AddUse(-1);
    targets.AddUse(99);
    targets.AddUse(local);
    struct Case
    {
        int32_t id;
        bool used;
    };
    const Case cases[] = {{eRenderTargetID_BackBuffer, true},
                          {eRenderTargetID_DepthBuffer, true},
                          {eRenderTargetID_GBuffer0, false},
                          {local, true},
                          {-1, false},
                          {99, false}};
    for (const Case& c : cases)
        EXPECT_EQ(targets.IsUsed(c.id), c.used) << c.id;
    EXPECT_EQ(targets.GetBuiltInUseCount(eRenderTargetID_BackBuffer), 2);
    EXPECT_EQ(targets.GetBuiltInUseCount(eRenderTargetID_DepthBuffer), 1);
    EXPECT_EQ(targets.FindTarget(local)->mUseCount, 2);
}

TEST_F(RenderFrameTargetsTest, CountedAndTextureTargetsStartWithOneUse)
{
    RenderFrameTargets targets(mHeap);
    RenderTargetReadBack readBack;
    const int32_t first = targets.AddCountedTarget(&readBack, Desc(4, 4));
    const int32_t second = targets.AddCountedTarget(&readBack, Desc(8, 8));
    EXPECT_EQ(readBack.mCounter.load(), 2);
    EXPECT_EQ(targets.FindTarget(first)->mUseCount, 1);
    EXPECT_EQ(targets.FindTarget(second)->mpReadBack, &readBack);
    const int32_t plain = targets.AddTarget(Desc(4, 4));
    EXPECT_EQ(targets.FindTarget(plain)->mUseCount, 0);
    EXPECT_FALSE(targets.IsUsed(plain));
}

TEST_F(RenderFrameTargetsTest, ReferenceListsKeepEveryIdInOrderAndCountUses)
{
    RenderFrameTargets targets(mHeap);
    const int32_t local = targets.AddTarget(Desc(4, 4));
    RenderTargetRefList list;
    for (int32_t id : std::initializer_list<int32_t>{local, -1, eRenderTargetID_LinearDepth, local, 123})
        ASSERT_TRUE(RenderFrameTargets::AddTargetToList(mHeap, list, targets, id));
    EXPECT_EQ(list.mCount, 5u);
    std::vector<int32_t> walked;
    for (const RenderTargetRefList::Node* node = list.mpOldest; node != nullptr; node = node->mpNewer)
        walked.push_back(node->mID);
    EXPECT_EQ(walked, (std::vector<int32_t>{local, -1, eRenderTargetID_LinearDepth, local, 123}));
    std::vector<int32_t> backwards;
    for (const RenderTargetRefList::Node* node = list.mpNewest; node != nullptr; node = node->mpOlder)
        backwards.push_back(node->mID);
    EXPECT_EQ(backwards, (std::vector<int32_t>{123, local, eRenderTargetID_LinearDepth, -1, local}));
    EXPECT_EQ(targets.FindTarget(local)->mUseCount, 2) << "an id listed twice counts twice";
    EXPECT_EQ(targets.GetBuiltInUseCount(eRenderTargetID_LinearDepth), 1);
}

TEST_F(RenderFrameTargetsTest, DescriptionsOfBuiltInAndLocalTargets)
{
    RenderFrameTargets targets(mHeap);
    RenderTargetDesc desc;
    desc.mKind = 9;
    desc.mTextureSetting = 4;
    ASSERT_TRUE(targets.GetTargetDesc(eRenderTargetID_BackBufferQuarter, desc));
    EXPECT_EQ(desc.mWidth, 400);
    EXPECT_EQ(desc.mHeight, 300);
    EXPECT_EQ(desc.mUsage, GetRenderTargetConstantDesc(eRenderTargetID_BackBufferQuarter).mUsage);
    EXPECT_EQ(desc.mMipCount, 1);
    EXPECT_EQ(desc.mKind, 9) << "fields the built-in table does not give stay as passed in";
    EXPECT_EQ(desc.mTextureSetting, 4);

    RenderTargetDesc missing;
    missing.mWidth = 5;
    EXPECT_FALSE(targets.GetTargetDesc(-1, missing));
    EXPECT_FALSE(targets.GetTargetDesc(50, missing));
    EXPECT_EQ(missing.mWidth, 5);
}

TEST_F(RenderFrameTargetsTest, PassSizeIsTheLargestOfItsTargetsAtTheirMips)
{
    RenderFrameTargets targets(mHeap);
    const int32_t square = targets.AddTarget(Desc(1024, 1024));
    const int32_t wide = targets.AddTarget(Desc(300, 20));
    struct Case
    {
        const char* name;
        RenderTargetIDSet set;
        int32_t width;
        int32_t height;
    };
    RenderTargetIDSet builtInAndDepth(eRenderTargetID_BackBuffer, 1, 0); // 400 x 300 at mip 1
    builtInAndDepth.SetDepth(square, 0, 0);
    RenderTargetIDSet wideOnly(wide, 0, 0);
    RenderTargetIDSet wideMip(wide, 5, 0); // 9 x 1
    RenderTargetIDSet mixed(eRenderTargetID_BackBuffer, 1, 0);
    mixed.SetColor(wide, 3, 2, 0);
    RenderTargetIDSet unknown(77, 0, 0);
    unknown.SetDepth(-1, 0, 0);
    const Case cases[] = {{"built-in at mip 1 and 1024 depth", builtInAndDepth, 1024, 1024},
                          {"local only", wideOnly, 300, 20},
                          {"local at mip 5", wideMip, 9, 1},
                          {"each dimension its own largest", mixed, 400, 300},
                          {"nothing known", unknown, 0, 0}};
    for (const Case& c : cases)
    {
        int32_t width = -1;
        int32_t height = -1;
        targets.ComputePassSize(c.set, width, height);
        EXPECT_EQ(width, c.width) << c.name;
        EXPECT_EQ(height, c.height) << c.name;
    }
    RenderTargetIDSet tall(wide, 0, 0);
    const int32_t high = targets.AddTarget(Desc(10, 700));
    tall.SetColor(high, 1, 0, 0);
    int32_t width = 0;
    int32_t height = 0;
    targets.ComputePassSize(tall, width, height);
    EXPECT_EQ(width, 300);
    EXPECT_EQ(height, 700);
}

TEST_F(RenderFrameTargetsTest, ClearValuesComeFromTheLastColourTargetAndTheDepthTarget)
{
    RenderFrameTargets targets(mHeap);
    RenderTargetDesc red = Desc(4, 4);
    red.mClearColor[0] = 1.0f;
    red.mClearColor[3] = 1.0f;
    RenderTargetDesc blue = Desc(4, 4);
    blue.mClearColor[2] = 0.5f;
    RenderTargetDesc depth = Desc(4, 4);
    depth.mClearDepth = 0.25f;
    depth.mClearStencil = 7;
    const int32_t redId = targets.AddTarget(red);
    const int32_t blueId = targets.AddTarget(blue);
    const int32_t depthId = targets.AddTarget(depth);

    RenderTargetIDSet set(redId);
    set.SetColor(blueId, 2, 0, 0);
    set.SetColor(88, 3, 0, 0); // unknown: no description
    set.SetDepth(depthId, 0, 0);
    float color[4] = {9.0f, 9.0f, 9.0f, 9.0f};
    float clearDepth = 9.0f;
    uint32_t stencil = 9;
    targets.GetPassClearValues(set, color, clearDepth, stencil);
    EXPECT_EQ(color[0], 0.0f);
    EXPECT_EQ(color[2], 0.5f);
    EXPECT_EQ(color[3], 0.0f);
    EXPECT_EQ(clearDepth, 0.25f);
    EXPECT_EQ(stencil, 7u);

    RenderTargetIDSet none(77);
    float untouched[4] = {9.0f, 9.0f, 9.0f, 9.0f};
    clearDepth = 9.0f;
    stencil = 9;
    targets.GetPassClearValues(none, untouched, clearDepth, stencil);
    EXPECT_EQ(untouched[0], 9.0f);
    EXPECT_EQ(clearDepth, 9.0f);
    EXPECT_EQ(stencil, 9u);
}
} // namespace
