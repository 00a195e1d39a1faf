// The render target pool on the recording device: reuse only by an exactly equal description, the
// earliest released texture first, the format and sampling each usage gives, ageing by frames with
// the GPU's fence respected, detaching, the free-list dump, and shutdown.

#include "d3d11/recording/RecordingControl.h"
#include "render/GFXContextFixture.h"
#include "render/GFXPlatform.h"
#include "render/QXTexture.h"
#include "render/RenderTargetPool.h"
#include "render/config/RenderDevice.h"
#include "render/states/SamplerStateBlock.h"
#include "support/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
class RenderTargetPoolTest : public GFXStartedContextFixture
{
protected:
    void TearDown() override
    {
        RenderTargetPool::Shutdown();
        RenderDevice::ClearPlatformFeatures();
        GFXStartedContextFixture::TearDown();
    }

    static RenderTargetDesc Desc(int32_t width = 64, int32_t height = 32, int32_t usage = 5)
    {
        RenderTargetDesc desc;
        desc.mWidth = width;
        desc.mHeight = height;
        desc.mUsage = usage;
        return desc;
    }
};

TEST_F(RenderTargetPoolTest, OnlyAnExactlyEqualDescriptionReusesAReleasedTexture)
{
    struct Case
    {
        const char* name;
        std::function<void(RenderTargetDesc&)> change;
        bool reused;
    };
    const Case cases[] = {
        {"identical", [](RenderTargetDesc&) {}, true},
        {"texture setting D only", [](RenderTargetDesc& d) { d.mTextureSetting = 7; }, true},
        {"clear values only", [](RenderTargetDesc& d) { d.mClearDepth = 0.0f; }, true},
        {"mip count", [](RenderTargetDesc& d) { d.mMipCount = 2; }, false},
        {"texture setting B", [](RenderTargetDesc& d) { d.mMultisample = 1; }, false},
        {"usage", [](RenderTargetDesc& d) { d.mUsage = 6; }, false},
        {"width", [](RenderTargetDesc& d) { d.mWidth = 65; }, false},
        {"height", [](RenderTargetDesc& d) { d.mHeight = 16; }, false},
        {"array size", [](RenderTargetDesc& d) { d.mArraySize = 2, d.mTextureLayout = 3; }, false},
        {"resource usage", [](RenderTargetDesc& d) { d.mResourceUsage = 4; }, false},
    };
    for (const Case& c : cases)
    {
        QXTexture* first = RenderTargetPool::Acquire(Desc(), "first");
        ASSERT_NE(first, nullptr) << c.name;
        ASSERT_TRUE(RenderTargetPool::ReleaseTexture(first)) << c.name;
        RenderTargetDesc other = Desc();
        c.change(other);
        QXTexture* second = RenderTargetPool::Acquire(other, "second");
        ASSERT_NE(second, nullptr) << c.name;
        EXPECT_EQ(second == first, c.reused) << c.name;
        EXPECT_EQ(RenderTargetPool::GetFreeCount(), c.reused ? 0 : 1) << c.name;
        EXPECT_EQ(RenderTargetPool::GetUsedCount(), 1) << c.name;
        EXPECT_EQ(second->mName, String("second")) << c.name << ": the acquire names the texture";
        RenderTargetPool::Shutdown();
        EXPECT_EQ(RenderTargetPool::GetFreeCount() + RenderTargetPool::GetUsedCount(), 0);
    }
}

TEST_F(RenderTargetPoolTest, TwoUsedAtOnceAreTwoTexturesAndTheEarliestReleasedComesBackFirst)
{
    QXTexture* a = RenderTargetPool::Acquire(Desc(), "a");
    QXTexture* b = RenderTargetPool::Acquire(Desc(), "b");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->mWidth, 64u);
    EXPECT_EQ(a->mHeight, 32u);
    EXPECT_EQ(a->mResourceUsage, eResourceUsage_RenderTarget);
    EXPECT_TRUE(a->HasD3DTexture());
    ASSERT_TRUE(RenderTargetPool::ReleaseTexture(b));
    ASSERT_TRUE(RenderTargetPool::ReleaseTexture(a));
    EXPECT_EQ(RenderTargetPool::Acquire(Desc(), "c"), b);
    EXPECT_EQ(RenderTargetPool::Acquire(Desc(), "d"), a);
    EXPECT_EQ(RenderTargetPool::Acquire(Desc(), "e") == a, false);
    EXPECT_EQ(RenderTargetPool::GetUsedCount(), 3);
}

TEST_F(RenderTargetPoolTest, EachUsageGivesItsFormatGammaAccessAndSampling)
{
    struct Case
    {
        int32_t usage;
        bool comparisonFeature;
        int32_t format;
        int32_t gamma;
        int32_t access;
        int32_t filter; // -1: the default sampler's
    };
    const Case cases[] = {
        {1, false, 10, 0, 1, -1}, {0, false, 10, 0, 1, -1}, {-1, false, 10, 0, 1, -1}, {26, false, 10, 0, 1, -1},
        {2, false, 10, 1, 1, -1}, {3, false, 2, 0, 1, -1},  {4, false, 2, 1, 1, -1},   {5, false, 34, 0, 1, -1},
        {6, false, 37, 0, 1, -1}, {7, false, 38, 0, 1, -1}, {9, false, 40, 0, 1, -1},  {10, false, 33, 0, 1, -1},
        {11, false, 32, 0, 1, 0}, {12, false, 35, 0, 1, 0}, {13, false, 36, 0, 1, -1}, {14, false, 8, 0, 1, -1},
        {15, false, 7, 0, 1, -1}, {16, false, 6, 0, 1, -1}, {17, false, 13, 0, 1, 0},  {18, true, 48, 0, 1, 1},
        {18, false, 50, 0, 1, 0}, {19, true, 49, 0, 1, 1},  {19, false, 51, 0, 1, 0},  {20, false, 50, 0, 1, 0},
        {21, false, 51, 0, 1, 0}, {22, false, 52, 0, 1, 0}, {23, false, 53, 0, 1, 0},  {24, false, 52, 0, 2, 0},
        {25, false, 35, 0, 1, 0},
    };
    for (const Case& c : cases)
    {
        RenderDevice::ClearPlatformFeatures();
        if (c.comparisonFeature)
            RenderDevice::SetPlatformFeature(0);
        const RenderTargetUsageFormat format = RenderTargetPool::GetUsageFormat(c.usage);
        EXPECT_EQ(format.mSurfaceFormat, c.format) << c.usage;
        EXPECT_EQ(format.mGamma, c.gamma) << c.usage;
        EXPECT_EQ(format.mAccessMode, c.access) << c.usage;
        EXPECT_EQ(format.mFilter, c.filter) << c.usage;
    }
}

TEST_F(RenderTargetPoolTest, ACreatedTextureTakesTheUsagesFormatAndClampedSampling)
{
    struct Case
    {
        int32_t usage;
        bool comparisonFeature;
        int32_t format;
        uint32_t filtered;
    };
    // ShadowMap16 compares with linear filtering where the platform can, else it is point-sampled depth.
    const Case cases[] = {{18, true, 48, 1}, {18, false, 50, 0}, {2, false, 10, 1}, {21, false, 51, 0}};
    for (const Case& c : cases)
    {
        RenderDevice::ClearPlatformFeatures();
        if (c.comparisonFeature)
            RenderDevice::SetPlatformFeature(0);
        QXTexture* texture = RenderTargetPool::Acquire(Desc(32, 32, c.usage), "shadow");
        ASSERT_NE(texture, nullptr) << c.usage;
        EXPECT_EQ(texture->mSurfaceFormat, c.format) << c.usage;
        const uint32_t sampler = texture->mSamplerState.mData;
        EXPECT_EQ(QXSamplerStateBlock::GetField(sampler, eSSField_Filtered), c.filtered) << c.usage;
        EXPECT_EQ(QXSamplerStateBlock::GetField(sampler, eSSField_AddressU), 0u) << c.usage << ": clamped";
        EXPECT_EQ(QXSamplerStateBlock::GetField(sampler, eSSField_AddressV), 0u) << c.usage << ": clamped";
        EXPECT_EQ(texture->mSurfaceGamma, c.usage == 2 ? eSurfaceGamma_sRGB : eSurfaceGamma_Linear) << c.usage;
        RenderTargetPool::Shutdown();
    }
}

TEST_F(RenderTargetPoolTest, AFreeTextureAgesOutTenFramesAfterItsLastUse)
{
    struct Case
    {
        uint32_t stamp;
        uint32_t frame;
        bool kept;
    };
    const Case cases[] = {
        {100, 109, true},
        {100, 110, false},
        {100, 100, true},
        {0xFFFFFFF9u, 2, true},
        {0xFFFFFFF8u, 2, false},
        // Stamped ahead of the frame that ages the pool (a binding stamps with the game side's
        // counter): just used.
        {102, 100, true},
        {1, 0xFFFFFFFFu, true},
    };
    for (const Case& c : cases)
    {
        QXTexture* texture = RenderTargetPool::Acquire(Desc(), "aged");
        ASSERT_NE(texture, nullptr);
        QXRenderResource::SetLastUsedFrame(texture, c.stamp);
        ASSERT_TRUE(RenderTargetPool::ReleaseTexture(texture));
        RenderTargetPool::ReleaseUnused(c.frame);
        EXPECT_EQ(RenderTargetPool::GetFreeCount(), c.kept ? 1 : 0) << c.stamp << " at " << c.frame;
        RenderTargetPool::Shutdown();
    }
}

TEST_F(RenderTargetPoolTest, UsedTexturesAndTexturesTheGPUStillUsesAreNotAgedOut)
{
    d3d11rec::SetFenceMode(d3d11rec::FenceMode::Manual);
    for (int32_t i = 0; i < 3; ++i)
    {
        BeginFrameRecording();
        EndFrameRecording();
    }
    QXTexture* busy = RenderTargetPool::Acquire(Desc(), "busy");
    QXTexture* used = RenderTargetPool::Acquire(Desc(), "used");
    ASSERT_NE(busy, nullptr);
    ASSERT_NE(used, nullptr);
    QXRenderResource::SetGPUFence(busy, 2);
    ASSERT_TRUE(busy->IsGPUBusy());
    ASSERT_TRUE(RenderTargetPool::ReleaseTexture(busy));
    RenderTargetPool::ReleaseUnused(500);
    EXPECT_EQ(RenderTargetPool::GetFreeCount(), 1) << "the GPU has not passed the texture's fence";
    EXPECT_EQ(RenderTargetPool::GetUsedCount(), 1) << "a texture handed out is never aged";
    d3d11rec::CompleteQueriesUpTo(3);
    RenderTargetPool::ReleaseUnused(500);
    EXPECT_EQ(RenderTargetPool::GetFreeCount(), 0);
    EXPECT_EQ(RenderTargetPool::GetUsedCount(), 1);
}

TEST_F(RenderTargetPoolTest, MarkingUseStampsTheFrameAndTheFenceBeingRecorded)
{
    QXTexture* texture = RenderTargetPool::Acquire(Desc(), "marked");
    ASSERT_NE(texture, nullptr);
    BeginFrameRecording();
    EndFrameRecording();
    const uint32_t fence = GetGPUFrameFence();
    RenderTargetPool::MarkUsed(texture, 40);
    EXPECT_EQ(texture->GetLastUsedFrame(), 40u);
    EXPECT_EQ(texture->GetGPUFence(), fence);
    ASSERT_TRUE(RenderTargetPool::ReleaseTexture(texture));
    RenderTargetPool::ReleaseUnused(49);
    EXPECT_EQ(RenderTargetPool::GetFreeCount(), 1);
    RenderTargetPool::ReleaseUnused(50);
    EXPECT_EQ(RenderTargetPool::GetFreeCount(), 0);
}

TEST_F(RenderTargetPoolTest, ReleasingOrDetachingATextureThePoolDidNotHandOutChangesNothing)
{
    QXTexture stranger;
    QXTexture* texture = RenderTargetPool::Acquire(Desc(), "pooled");
    ASSERT_NE(texture, nullptr);
    EXPECT_FALSE(RenderTargetPool::ReleaseTexture(&stranger));
    EXPECT_FALSE(RenderTargetPool::ReleaseTexture(nullptr));
    EXPECT_EQ(RenderTargetPool::DetachTexture(&stranger), nullptr);
    EXPECT_EQ(RenderTargetPool::GetUsedCount(), 1);
    ASSERT_TRUE(RenderTargetPool::ReleaseTexture(texture));
    EXPECT_FALSE(RenderTargetPool::ReleaseTexture(texture)) << "already free";
    EXPECT_EQ(RenderTargetPool::DetachTexture(texture), nullptr) << "only used entries detach";
    EXPECT_EQ(RenderTargetPool::GetFreeCount(), 1);
}

TEST_F(RenderTargetPoolTest, ADetachedEntryBelongsToTheCaller)
{
    QXTexture* texture = RenderTargetPool::Acquire(Desc(), "taken");
    ASSERT_NE(texture, nullptr);
    RenderTargetPoolEntry* entry = RenderTargetPool::DetachTexture(texture);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->mpTexture, texture);
    EXPECT_EQ(entry->mUsage, 5);
    EXPECT_EQ(RenderTargetPool::GetUsedCount() + RenderTargetPool::GetFreeCount(), 0);
    EXPECT_FALSE(RenderTargetPool::ReleaseTexture(texture));
    RenderTargetPool::Shutdown();
    EXPECT_EQ(entry->mpTexture->mWidth, 64u) << "shutdown leaves a detached entry alone";
    delete entry;
}

TEST_F(RenderTargetPoolTest, ATextureThatCannotBeMadeGivesNull)
{
    EXPECT_EQ(RenderTargetPool::Acquire(Desc(0, 32), "empty"), nullptr);
    EXPECT_EQ(RenderTargetPool::CreateEntry(Desc(32, 0), "empty"), nullptr);
    EXPECT_EQ(RenderTargetPool::GetUsedCount() + RenderTargetPool::GetFreeCount(), 0);
}

TEST_F(RenderTargetPoolTest, TheDumpListsFreeTexturesOnly)
{
    QXTexture* freed = RenderTargetPool::Acquire(Desc(64, 32, 5), "freed");
    QXTexture* kept = RenderTargetPool::Acquire(Desc(16, 16, 21), "kept");
    QXTexture* odd = RenderTargetPool::Acquire(Desc(8, 4, 13), "odd");
    ASSERT_NE(freed, nullptr);
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(odd, nullptr);
    ASSERT_TRUE(RenderTargetPool::ReleaseTexture(freed));
    ASSERT_TRUE(RenderTargetPool::ReleaseTexture(odd));
    ConsoleCapture console;
    RenderTargetPool::Dump();
    const std::vector<std::string> lines = console.TextsOf("Render");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Render Target eRenderTargetUsage_RGBA16F (64x32)");
    EXPECT_EQ(lines[1], "Render Target Unknown (8x4)");
}

TEST_F(RenderTargetPoolTest, ShutdownDeletesUsedAndFreeTextures)
{
    const uint32_t before = static_cast<uint32_t>(d3d11rec::Census().size());
    ASSERT_NE(RenderTargetPool::Acquire(Desc(), "used"), nullptr);
    QXTexture* freed = RenderTargetPool::Acquire(Desc(), "free");
    ASSERT_NE(freed, nullptr);
    ASSERT_TRUE(RenderTargetPool::ReleaseTexture(freed));
    EXPECT_GT(d3d11rec::Census().size(), before);
    RenderTargetPool::Shutdown();
    EXPECT_EQ(RenderTargetPool::GetUsedCount() + RenderTargetPool::GetFreeCount(), 0);
    EXPECT_EQ(d3d11rec::Census().size(), before) << "the device textures went with the entries";
}
} // namespace
