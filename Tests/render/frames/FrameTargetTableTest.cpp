// The frame target table on the recording device: entries built from a frame's targets, textures
// taken from the pool on first use and given back at the last released use (through reference lists
// too), texture-backed targets that never reach the pool, a kept previous texture, the end-of-frame
// release with its read-back hand-over, and binding a target set.

#include "core/memory/LinearHeap.h"
#include "render/FrameTargetTable.h"
#include "render/GFXContextFixture.h"
#include "render/QXTexture.h"
#include "render/RenderClearParams.h"
#include "render/RenderFrameTargets.h"
#include "render/RenderTargetIDSet.h"
#include "render/RenderTargetPool.h"
#include "render/RenderTargetReadBack.h"
#include "render/RenderViewport.h"
#include "render/config/RenderDevice.h"
#include "render/config/RenderFeatures.h"
#include "render/config/RenderTargetTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t kFrame = 30;

class FrameTargetTableTest : public GFXStartedContextFixture
{
protected:
    void SetUp() override
    {
        GFXStartedContextFixture::SetUp();
        RenderDevice::GetRenderViewSize(mViewWidth, mViewHeight);
        RenderDevice::SetRenderViewSize(320, 240);
        RenderFeatures::SetResolutionScale(1.0f);
        BuildRenderTargetTable(0);
    }
    void TearDown() override
    {
        mTable.ReleaseAll();
        RenderTargetPool::Shutdown();
        RenderDevice::SetRenderViewSize(mViewWidth, mViewHeight);
        GFXStartedContextFixture::TearDown();
    }

    static RenderTargetDesc Desc(int32_t width, int32_t height)
    {
        RenderTargetDesc desc;
        desc.mWidth = width;
        desc.mHeight = height;
        desc.mUsage = 1;
        return desc;
    }

    // Builds the table and sets the remaining uses, as the render thread does before the passes.
    void Build()
    {
        ASSERT_TRUE(UpdateFrameTargets(mTable, mHeap, mTargets, kFrame));
        mTable.ResetUses();
    }

    LinearHeap mHeap{0x4000, -1, eMiscAlloc};
    RenderFrameTargets mTargets{mHeap};
    FrameTargetTable mTable;
    int32_t mViewWidth = 0;
    int32_t mViewHeight = 0;
};

TEST_F(FrameTargetTableTest, EntriesCoverEveryIdOfTheFrame)
{
    const int32_t local = mTargets.AddTarget(Desc(64, 32));
    mTargets.SetTargetName(local, "bloom");
    mTargets.AddUse(local);
    mTargets.AddUse(eRenderTargetID_DepthBuffer);
    mTargets.AddUse(eRenderTargetID_DepthBuffer);
    RenderDevice::SetBackgroundColor(Color(0.25f, 0.5f, 0.75f, 1.0f));
    Build();
    EXPECT_EQ(mTable.GetCount(), 51);
    const FrameTargetTable::Entry* depth = mTable.GetEntry(eRenderTargetID_DepthBuffer);
    ASSERT_NE(depth, nullptr);
    EXPECT_STREQ(depth->mpName, "eRenderTargetID_DepthBuffer");
    EXPECT_EQ(depth->mPlannedUses, 2);
    EXPECT_EQ(depth->mRemainingUses, 2);
    EXPECT_EQ(depth->mDesc.mUsage, GetRenderTargetConstantDesc(eRenderTargetID_DepthBuffer).mUsage);
    EXPECT_EQ(depth->mDesc.mWidth, 320);
    EXPECT_EQ(depth->mDesc.mHeight, 240);
    EXPECT_EQ(depth->mDesc.mResourceUsage, 3);
    EXPECT_EQ(depth->mDesc.mTextureSetting, -1);
    const FrameTargetTable::Entry* back = mTable.GetEntry(eRenderTargetID_BackBuffer);
    ASSERT_NE(back, nullptr);
    // The device's background colour, as the device hands it out (linear above level 6).
    const Color background = RenderDevice::GetBackgroundColor();
    EXPECT_EQ(back->mDesc.mClearColor[1], background.g) << "back buffers clear to the background colour";
    EXPECT_EQ(back->mDesc.mClearColor[2], background.b);
    EXPECT_GT(back->mDesc.mClearColor[2], back->mDesc.mClearColor[1]);
    const FrameTargetTable::Entry* bloom = mTable.GetEntry(local);
    ASSERT_NE(bloom, nullptr);
    EXPECT_STREQ(bloom->mpName, "bloom");
    EXPECT_EQ(bloom->mDesc.mWidth, 64);
    EXPECT_EQ(bloom->mPlannedUses, 1);
    RenderDevice::SetBackgroundColor(Color(0.0f, 0.0f, 0.0f, 1.0f));
}

// Built-in entries kept from frame to frame are made again when the view size, the resolution scale,
// the background colour or the built-in table changes, and only then: each table built with them
// matches one built from scratch.
TEST_F(FrameTargetTableTest, KeptBuiltInEntriesFollowEveryInputAndAreRemadeOnlyOnAChange)
{
    struct Case
    {
        const char* mpChange;
        void (*mApply)();
        bool mbRemade;
    };
    const Case cases[] = {
        {"first frame", [] {}, true},
        {"nothing", [] {}, false},
        {"view size", [] { RenderDevice::SetRenderViewSize(640, 360); }, true},
        {"same view size again", [] { RenderDevice::SetRenderViewSize(640, 360); }, false},
        {"resolution scale", [] { RenderFeatures::SetResolutionScale(0.5f); }, true},
        {"background colour", [] { RenderDevice::SetBackgroundColor(Color(0.25f, 0.5f, 0.75f, 1.0f)); }, true},
        {"built-in table", [] { BuildRenderTargetTable(1); }, true},
        {"nothing after all that", [] {}, false},
    };
    // The resolution scale lives in the feature table.
    const bool featuresExisted = RenderFeatures::Exists();
    if (!featuresExisted)
        RenderFeatures::Create();
    RenderFeatures::SetResolutionScale(1.0f);
    // Another case of the process may have left the background at the colour set below.
    RenderDevice::SetBackgroundColor(Color(0.0f, 0.0f, 0.0f, 1.0f));
    const int32_t local = mTargets.AddTarget(Desc(64, 32));
    mTargets.AddUse(eRenderTargetID_LinearDepth);
    FrameTargetBuiltIns kept;
    for (const Case& c : cases)
    {
        c.mApply();
        const uint32_t builds = kept.GetBuildCount();
        FrameTargetTable table;
        ASSERT_TRUE(UpdateFrameTargets(table, mHeap, mTargets, kFrame, kept)) << c.mpChange;
        EXPECT_EQ(kept.GetBuildCount(), builds + (c.mbRemade ? 1u : 0u)) << c.mpChange;
        FrameTargetTable fresh;
        ASSERT_TRUE(UpdateFrameTargets(fresh, mHeap, mTargets, kFrame)) << c.mpChange;
        ASSERT_EQ(table.GetCount(), local + 1) << c.mpChange;
        ASSERT_EQ(fresh.GetCount(), table.GetCount()) << c.mpChange;
        for (int32_t id = 0; id < table.GetCount(); ++id)
        {
            const FrameTargetTable::Entry& got = *table.GetEntry(id);
            const FrameTargetTable::Entry& want = *fresh.GetEntry(id);
            EXPECT_EQ(got.mpName, want.mpName) << c.mpChange << " id " << id;
            EXPECT_EQ(got.mDesc.mWidth, want.mDesc.mWidth) << c.mpChange << " id " << id;
            EXPECT_EQ(got.mDesc.mHeight, want.mDesc.mHeight) << c.mpChange << " id " << id;
            EXPECT_EQ(got.mDesc.mUsage, want.mDesc.mUsage) << c.mpChange << " id " << id;
            EXPECT_EQ(got.mDesc.mMultisample, want.mDesc.mMultisample) << c.mpChange << " id " << id;
            for (int32_t i = 0; i < 4; ++i)
                EXPECT_EQ(got.mDesc.mClearColor[i], want.mDesc.mClearColor[i]) << c.mpChange << " id " << id;
            EXPECT_EQ(got.mDesc.mClearDepth, want.mDesc.mClearDepth) << c.mpChange << " id " << id;
            EXPECT_EQ(got.mPlannedUses, want.mPlannedUses) << c.mpChange << " id " << id;
            EXPECT_EQ(got.mpCurrent, nullptr) << c.mpChange << " id " << id;
        }
        EXPECT_EQ(table.GetEntry(eRenderTargetID_LinearDepth)->mPlannedUses, 1) << c.mpChange;
        table.ReleaseAll();
        fresh.ReleaseAll();
    }
    // The last state, as the inputs say: 640 x 360 at half scale, level 1's linear depth format and
    // the new background colour on the back buffer.
    FrameTargetTable table;
    ASSERT_TRUE(UpdateFrameTargets(table, mHeap, mTargets, kFrame, kept));
    EXPECT_EQ(table.GetEntry(eRenderTargetID_DepthBuffer)->mDesc.mWidth, 320);
    EXPECT_EQ(table.GetEntry(eRenderTargetID_DepthBuffer)->mDesc.mHeight, 180);
    EXPECT_EQ(table.GetEntry(eRenderTargetID_LinearDepth)->mDesc.mUsage, 11);
    EXPECT_EQ(table.GetEntry(eRenderTargetID_BackBuffer)->mDesc.mClearColor[2], RenderDevice::GetBackgroundColor().b);
    table.ReleaseAll();
    RenderDevice::SetBackgroundColor(Color(0.0f, 0.0f, 0.0f, 1.0f));
    RenderFeatures::SetResolutionScale(1.0f);
    if (!featuresExisted)
        RenderFeatures::Destroy();
    BuildRenderTargetTable(0);
}

TEST_F(FrameTargetTableTest, IdsOutsideTheTableGiveNullAndChangeNothing)
{
    const int32_t local = mTargets.AddTarget(Desc(16, 16));
    Build();
    for (int32_t id : {local + 1, 500, -1})
    {
        EXPECT_EQ(mTable.Acquire(id, kFrame), nullptr) << id;
        EXPECT_EQ(mTable.GetTexture(id), nullptr) << id;
        EXPECT_EQ(mTable.GetResource(id, kFrame), nullptr) << id;
        mTable.ReleaseUse(id);
        mTable.ReleaseTexture(id);
    }
    EXPECT_EQ(RenderTargetPool::GetUsedCount() + RenderTargetPool::GetFreeCount(), 0);
}

TEST_F(FrameTargetTableTest, TheLastReleasedUseGivesBothTexturesBackToThePool)
{
    const int32_t local = mTargets.AddTarget(Desc(32, 32));
    mTargets.AddUse(local);
    mTargets.AddUse(local);
    Build();
    FrameTargetTable::Entry* entry = mTable.Acquire(local, kFrame);
    ASSERT_NE(entry, nullptr);
    QXTexture* first = entry->mpCurrent;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->mWidth, 32u);
    EXPECT_EQ(first->GetLastUsedFrame(), kFrame);
    EXPECT_NE(mTable.GetResource(local, kFrame), nullptr);
    EXPECT_EQ(mTable.Acquire(local, kFrame)->mpCurrent, first) << "a second acquire keeps the texture";
    mTable.ReleaseTexture(local);
    QXTexture* second = mTable.Acquire(local, kFrame)->mpCurrent;
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(RenderTargetPool::GetUsedCount(), 2);

    mTable.ReleaseUse(local);
    EXPECT_EQ(RenderTargetPool::GetUsedCount(), 2) << "one use is left";
    EXPECT_EQ(mTable.GetTexture(local), first);
    mTable.ReleaseUse(local);
    EXPECT_EQ(RenderTargetPool::GetUsedCount(), 0);
    EXPECT_EQ(RenderTargetPool::GetFreeCount(), 2) << "both textures are back in the pool";
    EXPECT_EQ(mTable.GetTexture(local), nullptr);
    mTable.ReleaseUse(local);
    EXPECT_EQ(RenderTargetPool::GetFreeCount(), 2) << "below zero nothing more happens";
}

TEST_F(FrameTargetTableTest, AKeptTextureIsReadWhileANewOneIsDrawn)
{
    const int32_t local = mTargets.AddTarget(Desc(16, 8));
    mTargets.AddUse(local);
    Build();
    QXTexture* kept = mTable.Acquire(local, kFrame)->mpCurrent;
    mTable.ReleaseTexture(local);
    EXPECT_EQ(mTable.GetTexture(local), kept);
    EXPECT_EQ(mTable.GetEntry(local)->mpCurrent, nullptr);
    QXTexture* fresh = mTable.Acquire(local, kFrame)->mpCurrent;
    EXPECT_NE(fresh, kept);
    EXPECT_EQ(mTable.GetTexture(local), kept) << "the previous texture is what readers get";
    mTable.ReleaseTexture(local);
    EXPECT_EQ(mTable.GetTexture(local), fresh);
    EXPECT_EQ(RenderTargetPool::GetFreeCount(), 1) << "the older kept texture went back to the pool";
}

TEST_F(FrameTargetTableTest, ATextureBackedTargetNeverReachesThePool)
{
    QXTexture own;
    QXTextureCreateParams params;
    params.mSurfaceFormat = eSurface_RGBA8;
    params.mResourceUsage = eResourceUsage_RenderTarget;
    params.mWidth = 8;
    params.mHeight = 8;
    params.mNumMipLevels = 1;
    ASSERT_TRUE(own.Create(params));
    const int32_t local = mTargets.AddTextureTarget(nullptr, &own, Desc(8, 8));
    mTargets.AddUse(local);
    // Creation stamps the texture with the streaming clock, which earlier frames of this process
    // may have advanced past kFrame: the frame's mark must be later to show.
    const uint32_t frame = own.GetLastUsedFrame() + kFrame;
    ASSERT_TRUE(UpdateFrameTargets(mTable, mHeap, mTargets, frame));
    mTable.ResetUses();
    const FrameTargetTable::Entry* entry = mTable.GetEntry(local);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->mbPersistent);
    EXPECT_EQ(entry->mPlannedUses, 2);
    EXPECT_EQ(own.GetLastUsedFrame(), frame);
    const size_t views = own.mSRViews.GetSize() + own.mRTViews.GetSize();
    mTable.RegisterTextureViews();
    EXPECT_GT(own.mSRViews.GetSize() + own.mRTViews.GetSize(), views);
    EXPECT_EQ(mTable.Acquire(local, kFrame)->mpCurrent, &own);
    mTable.ReleaseTexture(local);
    mTable.ReleaseUse(local);
    mTable.ReleaseUse(local);
    mTable.ReleaseAll();
    EXPECT_EQ(mTable.GetTexture(local), &own);
    EXPECT_EQ(RenderTargetPool::GetUsedCount() + RenderTargetPool::GetFreeCount(), 0);
}

// A frame whose graphs run nothing builds no table: its texture-backed targets are stamped and make
// the views a table's would, its other targets take nothing from the pool, and a read-back request
// (which only a table's end of frame hands on) sends the frame back to building one.
TEST_F(FrameTargetTableTest, AFrameThatRunsNothingStampsItsTextureTargetsAndMakesTheirViews)
{
    QXTexture own;
    QXTextureCreateParams params;
    params.mSurfaceFormat = eSurface_RGBA8;
    params.mResourceUsage = eResourceUsage_RenderTarget;
    params.mWidth = 8;
    params.mHeight = 8;
    params.mNumMipLevels = 1;
    ASSERT_TRUE(own.Create(params));
    mTargets.AddTarget(Desc(16, 16));
    mTargets.AddTextureTarget(nullptr, &own, Desc(8, 8));
    const uint32_t frame = own.GetLastUsedFrame() + kFrame;
    const size_t views = own.mSRViews.GetSize() + own.mRTViews.GetSize();
    ASSERT_TRUE(PrepareUndrawnFrameTargets(mTargets, frame));
    EXPECT_EQ(own.GetLastUsedFrame(), frame);
    const size_t made = own.mSRViews.GetSize() + own.mRTViews.GetSize();
    EXPECT_GT(made, views);
    EXPECT_EQ(RenderTargetPool::GetUsedCount() + RenderTargetPool::GetFreeCount(), 0);
    // The next frame finds the views made: none is made again.
    ASSERT_TRUE(PrepareUndrawnFrameTargets(mTargets, frame + 1));
    EXPECT_EQ(own.mSRViews.GetSize() + own.mRTViews.GetSize(), made);
    EXPECT_EQ(own.GetLastUsedFrame(), frame + 1);

    RenderTargetReadBack readBack;
    mTargets.AddCountedTarget(&readBack, Desc(24, 24));
    EXPECT_FALSE(PrepareUndrawnFrameTargets(mTargets, frame + 2));
    EXPECT_EQ(own.GetLastUsedFrame(), frame + 1) << "nothing is done when the table is needed";
    Build();
    mTable.ReleaseAll();
    EXPECT_EQ(readBack.mCounter.load(), 0) << "the table's end of frame hands the request on";
}

TEST_F(FrameTargetTableTest, RefListsReleaseOneUsePerListedId)
{
    const int32_t local = mTargets.AddTarget(Desc(16, 16));
    RenderTargetRefList pass;
    RenderTargetRefList view;
    ASSERT_TRUE(RenderFrameTargets::AddTargetToList(mHeap, pass, mTargets, local));
    ASSERT_TRUE(RenderFrameTargets::AddTargetToList(mHeap, pass, mTargets, -1));
    ASSERT_TRUE(RenderFrameTargets::AddTargetToList(mHeap, pass, mTargets, local));
    ASSERT_TRUE(RenderFrameTargets::AddTargetToList(mHeap, view, mTargets, local));
    Build();
    ASSERT_NE(mTable.Acquire(local, kFrame), nullptr);
    pass.ReleaseUses(mTable);
    EXPECT_EQ(mTable.GetEntry(local)->mRemainingUses, 1);
    EXPECT_EQ(RenderTargetPool::GetUsedCount(), 1) << "the view still uses it";
    EXPECT_EQ(pass.mCount, 3u) << "releasing leaves the list as it was";
    view.ReleaseUses(mTable);
    EXPECT_EQ(RenderTargetPool::GetUsedCount(), 0);
    EXPECT_EQ(RenderTargetPool::GetFreeCount(), 1);
}

TEST_F(FrameTargetTableTest, TheEndOfTheFrameReturnsTexturesAndHandsReadBacksOver)
{
    RenderTargetReadBack readBack;
    const int32_t captured = mTargets.AddCountedTarget(&readBack, Desc(24, 24));
    const int32_t scratch = mTargets.AddTarget(Desc(24, 24));
    mTargets.AddUse(scratch);
    Build();
    QXTexture* capturedTexture = mTable.Acquire(captured, kFrame)->mpCurrent;
    ASSERT_NE(mTable.Acquire(scratch, kFrame), nullptr);
    EXPECT_EQ(readBack.mCounter.load(), 1);
    mTable.ReleaseAll();
    EXPECT_EQ(readBack.mCounter.load(), 0);
    ASSERT_EQ(readBack.mEntries.GetCount(), 1);
    EXPECT_EQ(readBack.mEntries.GetHead()->mpTexture, capturedTexture);
    EXPECT_EQ(RenderTargetPool::GetUsedCount(), 0);
    EXPECT_EQ(RenderTargetPool::GetFreeCount(), 1) << "the scratch texture went back, the captured one did not";
    EXPECT_EQ(mTable.GetTexture(captured), nullptr);
    while (RenderTargetPoolEntry* entry = readBack.mEntries.GetHead())
    {
        readBack.mEntries.Remove(entry);
        delete entry;
    }
}

// Built-in entries give their textures back at the end of the frame like frame-local ones, with or
// without a frame-local target beside them, and a frame that took none gives nothing back.
TEST_F(FrameTargetTableTest, TheEndOfTheFrameReturnsTheTexturesOfBuiltInEntries)
{
    struct Row
    {
        int32_t builtIn; // -1: none acquired
        bool withLocal;
        int32_t returned;
    } rows[] = {
        {eRenderTargetID_DepthBuffer, false, 1},
        {eRenderTargetID_GBuffer0, true, 2},
        {eRenderTargetID_LinearDepth, false, 1},
        {-1, true, 1},
        {-1, false, 0},
    };
    for (const Row& row : rows)
    {
        RenderTargetPool::Shutdown();
        mHeap.Reset();
        RenderFrameTargets targets(mHeap);
        const int32_t local = row.withLocal ? targets.AddTarget(Desc(16, 16)) : -1;
        FrameTargetTable table;
        ASSERT_TRUE(UpdateFrameTargets(table, mHeap, targets, kFrame));
        table.ResetUses();
        if (row.builtIn >= 0)
        {
            ASSERT_NE(table.Acquire(row.builtIn, kFrame), nullptr) << row.builtIn;
        }
        if (local >= 0)
        {
            ASSERT_NE(table.Acquire(local, kFrame), nullptr);
        }
        EXPECT_EQ(RenderTargetPool::GetUsedCount(), row.returned) << row.builtIn;
        table.ReleaseAll();
        EXPECT_EQ(RenderTargetPool::GetUsedCount(), 0) << row.builtIn;
        EXPECT_EQ(RenderTargetPool::GetFreeCount(), row.returned) << row.builtIn;
        if (row.builtIn >= 0)
        {
            EXPECT_EQ(table.GetTexture(row.builtIn), nullptr) << row.builtIn;
        }
    }
}

TEST_F(FrameTargetTableTest, BindingASetAcquiresItsTargetsAndReportsSizeAndClearValues)
{
    RenderTargetDesc colour = Desc(48, 40);
    colour.mClearColor[0] = 0.5f;
    RenderTargetDesc depth = Desc(48, 40);
    depth.mUsage = 22;
    depth.mClearDepth = 0.0f;
    depth.mClearStencil = 3;
    const int32_t colourId = mTargets.AddTarget(colour);
    const int32_t depthId = mTargets.AddTarget(depth);
    Build();
    RenderTargetIDSet set(colourId);
    set.SetColor(400, 1, 0, 0); // outside the table: left out
    set.SetDepth(depthId, 0, 0);
    RenderDevice::SetDeviceTextureResolver([](QXTexture* texture) -> QXTexture_DX11* { return texture; });
    d3d11rec::CallCursor calls;
    RenderViewport viewport;
    RenderClearParams clear;
    mTable.BindTargetSet(viewport, clear, set, kFrame);
    const std::vector<std::string> names = CallNames(calls);
    EXPECT_NE(std::find(names.begin(), names.end(), "OMSetRenderTargets"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "ClearRenderTargetView"), names.end()) << "binding clears nothing";
    EXPECT_EQ(viewport.mWidth, 48);
    EXPECT_EQ(viewport.mHeight, 40);
    EXPECT_EQ(clear.mColor.r, 0.5f);
    EXPECT_EQ(clear.mDepth, 0.0f);
    EXPECT_EQ(clear.mStencil, 3);
    EXPECT_NE(mTable.GetEntry(colourId)->mpCurrent, nullptr);
    EXPECT_NE(mTable.GetEntry(depthId)->mpCurrent, nullptr);
    EXPECT_EQ(RenderTargetPool::GetUsedCount(), 2);
    RenderDevice::ReleaseBoundTargets();
    RenderDevice::SetDeviceTextureResolver(nullptr);
}
} // namespace
