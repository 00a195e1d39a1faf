// The frame update list's texture work: residency requests of the frame and of the global request
// list (served newest first), surface uploads that make the device texture, toon gradients, and the
// connections the render start makes between the list, the render thread and textures.

#include "../TextureFixture.h"
#include "core/memory/LinearHeap.h"
#include "render/GFXTransientPools.h"
#include "render/RenderFrameUpdateList.h"
#include "render/RenderSetUpSteps.h"
#include "render/RenderThread.h"
#include "render/TextureRequestHooks.h"
#include "render/config/RenderDevice.h"
#include "render/d3d11/TextureLock.h"
#include "resources/async/AsyncLoadHooks.h"

#include <algorithm>

namespace
{
struct TextureFrame
{
    explicit TextureFrame(int32_t frameNumber = 2)
        : heap(0x10000, -1, eMiscAlloc), list(std::make_unique<RenderFrameUpdateList>(&heap, nullptr, frameNumber, 0))
    {
    }
    LinearHeap heap;
    std::unique_ptr<RenderFrameUpdateList> list;
};

// Loaded textures stream their surfaces through the job workers.
class RenderFrameTextureThreadedTest : public TextureFixture
{
protected:
    void TearDown() override
    {
        RenderFrameUpdateList::ReleaseAllTextureUploads();
        TextureFixture::TearDown();
    }

    // A stored 64 x 64 RGBA8 texture of 7 mips (every surface filler bytes).
    static const Bytes& Stored()
    {
        static const Bytes stored = [] {
            std::unique_ptr<QXTexture> texture = MakeStored(eSurface_RGBA8, 64, 64, 7);
            for (uint32_t mip = 0; mip < 7; ++mip)
            {
                const uint32_t edge = 64u >> mip;
                Fill(*texture, static_cast<int32_t>(mip), Pattern(size_t(edge) * edge * 4, mip + 1));
            }
            return Write(*texture);
        }();
        return stored;
    }

    int32_t Apply(RenderFrameUpdateList& list, int32_t mode = eRenderFrameApply_Normal)
    {
        return list.Apply(mFailed, mode, list.GetFrameNumber(), 0);
    }
    RenderFrameFailedMemory mFailed;
};

TEST_F(RenderFrameTextureThreadedTest, FullyResidentOrEmptyTexturesRecordNothing)
{
    TextureFrame frame;
    std::unique_ptr<QXTexture> resident = MakeStored(eSurface_RGBA8, 4, 4, 1);
    QXTexture empty;
    for (int32_t mode : {0, 1, 2})
    {
        EXPECT_FALSE(frame.list->UpdateTexture(resident.get(), mode, 1.0f)) << mode;
        EXPECT_FALSE(frame.list->UpdateTexture(&empty, mode, 1.0f)) << mode;
    }
    EXPECT_TRUE(frame.list->GetTextureResidency().IsEmpty());
    EXPECT_TRUE(RenderFrameUpdateList::GetGlobalTextureRequests().empty());
    EXPECT_EQ(resident->mGlobalListCount + resident->mFrameListCount, 0);
}

TEST_F(RenderFrameTextureThreadedTest, TheGlobalRequestListIsServedNewestFirst)
{
    LoadedTexture a(Stored());
    LoadedTexture b(Stored());
    LoadedTexture c(Stored());
    ASSERT_EQ(a.mResult, eMetaOp_Succeed);
    TextureFrame frame(7);
    for (LoadedTexture* loaded : {&a, &b, &c})
        ASSERT_TRUE(frame.list->UpdateTexture(loaded->mpTexture.get(), 0, 2.0f));
    EXPECT_TRUE(frame.list->GetTextureResidency().IsEmpty());
    EXPECT_EQ(a.mpTexture->GetLastUsedFrame(), 7u);
    std::vector<GlobalTextureRequest> requests = RenderFrameUpdateList::GetGlobalTextureRequests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].mpTexture, a.mpTexture.get());
    EXPECT_EQ(requests[2].mpTexture, c.mpTexture.get());
    EXPECT_EQ(requests[2].mMipValue, 2.0f);

    // A spent budget still serves the newest request; the older ones wait, deferred to this frame.
    RenderFrameUpdateList::ServeGlobalTextureRequests(0.0);
    EXPECT_EQ(c.mpTexture->mGlobalListCount, 0);
    EXPECT_GT(c.mpTexture->mNumSurfacesRequested, 0u);
    EXPECT_EQ(a.mpTexture->mGlobalListCount, 1);
    EXPECT_TRUE(a.mpTexture->IsStreamDeferredThisFrame());
    RenderFrameUpdateList::ServeGlobalTextureRequests(0.0);
    EXPECT_EQ(b.mpTexture->mGlobalListCount, 0);
    requests = RenderFrameUpdateList::GetGlobalTextureRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].mpTexture, a.mpTexture.get());

    // A texture leaves the list by itself; shutdown empties what is left.
    ASSERT_TRUE(frame.list->UpdateTexture(b.mpTexture.get(), 0, 1.0f));
    RenderFrameUpdateList::RemoveGlobalTextureRequests(b.mpTexture.get());
    EXPECT_EQ(b.mpTexture->mGlobalListCount, 0);
    RenderFrameUpdateList::ReleaseAllTextureUploads();
    EXPECT_EQ(a.mpTexture->mGlobalListCount, 0);
    EXPECT_TRUE(RenderFrameUpdateList::GetGlobalTextureRequests().empty());
    for (LoadedTexture* loaded : {&a, &b, &c})
        loaded->mpTexture->WaitForStreaming();
}

// A frame whose list holds nothing (an idle frame) is applied at once, yet it serves the global
// requests as a list of work does and reports no lack of memory; a list that takes work after such
// an application applies it.
TEST_F(RenderFrameTextureThreadedTest, AnEmptyListStillServesTheGlobalRequests)
{
    LoadedTexture global(Stored());
    LoadedTexture resident(Stored());
    ASSERT_EQ(global.mResult, eMetaOp_Succeed);
    TextureFrame requesting(6);
    ASSERT_TRUE(requesting.list->UpdateTexture(global.mpTexture.get(), 0, 2.0f));
    ASSERT_EQ(RenderFrameUpdateList::GetGlobalTextureRequests().size(), 1u);

    TextureFrame idle(7);
    mFailed.mGeneralBytes = 5;
    mFailed.mDeviceBytes = 6;
    EXPECT_EQ(Apply(*idle.list), eRenderFrameApply_Done);
    EXPECT_EQ(mFailed.mGeneralBytes, 0);
    EXPECT_EQ(mFailed.mDeviceBytes, 0);
    EXPECT_TRUE(RenderFrameUpdateList::GetGlobalTextureRequests().empty());
    EXPECT_EQ(global.mpTexture->mGlobalListCount, 0);
    EXPECT_GT(global.mpTexture->mNumSurfacesRequested, 0u);

    ASSERT_TRUE(idle.list->UpdateTexture(resident.mpTexture.get(), 1, 3.0f));
    EXPECT_EQ(idle.list->GetTextureResidency().GetCount(), 1);
    EXPECT_EQ(Apply(*idle.list, eRenderFrameApply_Force), eRenderFrameApply_Done);
    EXPECT_TRUE(idle.list->GetTextureResidency().IsEmpty());
    EXPECT_TRUE(resident.mpTexture->HasD3DTexture());
    for (LoadedTexture* loaded : {&global, &resident})
        loaded->mpTexture->WaitForStreaming();
}

TEST_F(RenderFrameTextureThreadedTest, ResidencyEntriesStayUntilTheDeviceTextureExists)
{
    LoadedTexture loaded(Stored());
    ASSERT_EQ(loaded.mResult, eMetaOp_Succeed);
    QXTexture& texture = *loaded.mpTexture;
    TextureFrame frame;
    ASSERT_TRUE(frame.list->UpdateTexture(&texture, 1, 3.0f));
    ASSERT_TRUE(frame.list->UpdateTexture(&texture, 1, 3.0f));
    // A global request of the same texture goes when its frame entry is applied.
    ASSERT_TRUE(frame.list->UpdateTexture(&texture, 0, 3.0f));
    EXPECT_EQ(texture.mFrameListCount, 2);
    EXPECT_EQ(Apply(*frame.list), eRenderFrameApply_NotReady);
    EXPECT_EQ(texture.mGlobalListCount, 0);
    EXPECT_EQ(frame.list->GetTextureResidency().GetCount(), 2);
    texture.WaitForStreaming();
    ASSERT_TRUE(texture.HasD3DTexture());
    EXPECT_EQ(Apply(*frame.list), eRenderFrameApply_Done);
    EXPECT_EQ(texture.mFrameListCount, 0);
    EXPECT_TRUE(frame.list->GetTextureResidency().IsEmpty());
    EXPECT_GE(texture.mNumSurfacesLoaded, 3u);
    EXPECT_EQ(DeviceBytes(texture, 6), Pattern(4, 7));
}

// A texture whose device texture cannot be made: a size the device refuses is left out of the frames
// (the entry done, nothing drawn, nothing queued again), while a device out of memory hands the frame
// back to be applied again after a purge, which then makes the texture.
TEST_F(RenderFrameTextureThreadedTest, ARefusedTextureIsDroppedWhileOneOutOfMemoryHandsTheFrameBack)
{
    struct Case
    {
        const char* name;
        uint32_t width;  // the stored width, or one past the device's largest 2D texture
        bool failMemory; // the device's first texture creation runs out of memory
        int32_t first;   // the first application's answer
    };
    const Case cases[] = {
        {"refused size", 16385, false, eRenderFrameApply_Done},
        {"out of memory", 64, true, eRenderFrameApply_OutOfMemory},
    };
    for (const Case& c : cases)
    {
        LoadedTexture loaded(Stored());
        ASSERT_EQ(loaded.mResult, eMetaOp_Succeed);
        QXTexture& texture = *loaded.mpTexture;
        texture.mWidth = c.width;
        if (c.failMemory)
            d3d11rec::FailNthCreation(d3d11rec::ObjectKind::Texture2D, 1);
        TextureFrame frame;
        ASSERT_TRUE(frame.list->UpdateTexture(&texture, 2, 7.0f)) << c.name;
        EXPECT_EQ(Apply(*frame.list), c.first) << c.name;
        EXPECT_FALSE(texture.HasD3DTexture()) << c.name;
        EXPECT_EQ(texture.IsRefusedByDevice(), !c.failMemory) << c.name;
        if (!c.failMemory)
        {
            EXPECT_TRUE(frame.list->GetTextureResidency().IsEmpty());
            EXPECT_EQ(texture.mFrameListCount, 0);
            TextureFrame next(3);
            EXPECT_FALSE(next.list->UpdateTexture(&texture, 2, 7.0f)) << "a refused texture is asked for no more";
            EXPECT_EQ(Apply(*next.list), eRenderFrameApply_Done);
            const std::vector<std::string> messages = d3d11rec::Messages();
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], "CreateTexture2D: texture size out of range");
            d3d11rec::ClearMessages();
            continue;
        }
        // Applied again after the purge: the texture is made and streams.
        EXPECT_EQ(frame.list->GetTextureResidency().GetCount(), 1) << c.name;
        EXPECT_EQ(Apply(*frame.list), eRenderFrameApply_NotReady) << c.name;
        texture.WaitForStreaming();
        EXPECT_EQ(Apply(*frame.list), eRenderFrameApply_Done) << c.name;
        EXPECT_TRUE(texture.HasD3DTexture()) << c.name;
    }
}

// An upload that makes its texture: sizes the device refuses drop the upload and the frame goes on;
// a device out of memory hands the frame back with the upload kept for the next application.
TEST_F(RenderFrameTextureThreadedTest, ARefusedUploadIsDroppedWhileOneOutOfMemoryStays)
{
    for (const bool failMemory : {false, true})
    {
        TextureFrame frame;
        QXTexture texture;
        TextureSurfaceLayout layout;
        const uint32_t width = failMemory ? 8 : 20000;
        if (failMemory)
            d3d11rec::FailNthCreation(d3d11rec::ObjectKind::Texture2D, 1);
        ASSERT_NE(frame.list->UploadTexture(layout, &texture, width, 4, 1, eSurface_RGBA8, 1.0f), nullptr);
        EXPECT_EQ(Apply(*frame.list), failMemory ? eRenderFrameApply_OutOfMemory : eRenderFrameApply_Done)
            << failMemory;
        EXPECT_FALSE(texture.HasD3DTexture()) << failMemory;
        EXPECT_EQ(frame.list->GetTextureUploads().GetCount(), failMemory ? 1 : 0) << failMemory;
        if (failMemory)
        {
            EXPECT_EQ(Apply(*frame.list), eRenderFrameApply_Done);
            EXPECT_TRUE(texture.HasD3DTexture());
        }
        else
        {
            EXPECT_EQ(d3d11rec::Messages().size(), 1u);
            d3d11rec::ClearMessages();
        }
    }
}

// Without a graphics device (a run whose window could not open) no texture can be made, and no purge
// would make one: handing the frame back for memory would meet the same failure for ever, and the
// render thread's shutdown, waiting for that frame, would never end. The frame goes on without the
// texture instead, which is not marked refused and is made once a device exists.
TEST_F(RenderFrameTextureThreadedTest, WithoutADeviceTexturesAreLeftOutOfTheFrameNotHandedBackForMemory)
{
    LoadedTexture loaded(Stored());
    ASSERT_EQ(loaded.mResult, eMetaOp_Succeed);
    QXTexture& texture = *loaded.mpTexture;
    StopGFXPlatform();
    ASSERT_EQ(GetPlatformContext(), nullptr);
    {
        TextureFrame frame;
        ASSERT_TRUE(frame.list->UpdateTexture(&texture, 2, 7.0f));
        QXTexture uploaded;
        TextureSurfaceLayout layout;
        ASSERT_NE(frame.list->UploadTexture(layout, &uploaded, 8, 4, 1, eSurface_RGBA8, 1.0f), nullptr);
        EXPECT_EQ(Apply(*frame.list), eRenderFrameApply_Done);
        EXPECT_TRUE(frame.list->GetTextureResidency().IsEmpty());
        EXPECT_TRUE(frame.list->GetTextureUploads().IsEmpty());
        EXPECT_EQ(texture.mFrameListCount, 0);
        EXPECT_FALSE(texture.HasD3DTexture());
        EXPECT_FALSE(texture.IsRefusedByDevice());
        EXPECT_FALSE(uploaded.HasD3DTexture());
        EXPECT_FALSE(uploaded.IsRefusedByDevice());
    }
    ASSERT_TRUE(StartGFXPlatform());
    TextureFrame next(3);
    ASSERT_TRUE(next.list->UpdateTexture(&texture, 2, 7.0f)) << "the texture is asked for again once a device exists";
    EXPECT_EQ(Apply(*next.list), eRenderFrameApply_NotReady);
    texture.WaitForStreaming();
    EXPECT_EQ(Apply(*next.list), eRenderFrameApply_Done);
    ASSERT_TRUE(texture.HasD3DTexture());
    EXPECT_EQ(DeviceBytes(texture, 6), Pattern(4, 7));
}

TEST_F(RenderFrameTextureThreadedTest, AForcedApplicationStreamsEveryMipAtOnce)
{
    LoadedTexture loaded(Stored());
    QXTexture& texture = *loaded.mpTexture;
    TextureFrame frame;
    ASSERT_TRUE(frame.list->UpdateTexture(&texture, 1, 0.0f));
    EXPECT_EQ(Apply(*frame.list, eRenderFrameApply_Force), eRenderFrameApply_Done);
    EXPECT_EQ(texture.mFrameListCount, 0);
    EXPECT_TRUE(texture.IsFullyResident());
    EXPECT_EQ(DeviceBytes(texture, 0), Pattern(64 * 64 * 4, 1));
}

TEST_F(RenderFrameTextureThreadedTest, RemoveTextureDropsItsEntries)
{
    LoadedTexture loaded(Stored());
    TextureFrame frame;
    ASSERT_TRUE(frame.list->UpdateTexture(loaded.mpTexture.get(), 2, 7.0f));
    ASSERT_TRUE(frame.list->UpdateTexture(loaded.mpTexture.get(), 1, 1.0f));
    frame.list->RemoveTexture(loaded.mpTexture.get());
    EXPECT_EQ(loaded.mpTexture->mFrameListCount, 0);
    EXPECT_EQ(Apply(*frame.list), eRenderFrameApply_Done);
    EXPECT_FALSE(loaded.mpTexture->HasD3DTexture());
}

TEST_F(RenderFrameTextureThreadedTest, UploadLayoutsFollowTheFormatsBlocks)
{
    struct Case
    {
        int32_t format;
        uint32_t width, height, slices;
        uint32_t blocksPerRow, blockRows, rowPitch, slicePitch;
    };
    const Case cases[] = {
        {eSurface_DXT1, 4, 4, 1, 1, 1, 8, 8},
        {eSurface_DXT1, 6, 9, 1, 2, 3, 16, 48},
        {eSurface_L8, 3, 1, 1, 3, 1, 3, 3},
        {eSurface_RGBA8, 5, 2, 3, 5, 2, 20, 40},
        // Above the frame heap's large-block threshold: a block of the asynchronous heap.
        {eSurface_RGBA8, 128, 128, 1, 128, 128, 512, 65536},
    };
    TextureFrame frame;
    QXTexture texture;
    for (const Case& c : cases)
    {
        TextureSurfaceLayout layout;
        void* data = frame.list->UploadTexture(layout, &texture, c.width, c.height, c.slices, c.format, 1.0f);
        ASSERT_NE(data, nullptr);
        // Each block starts on a cache line, whatever the blocks before it left the heap at.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(data) % 64, 0u) << c.format << " " << c.width << " x " << c.height;
        EXPECT_EQ(layout.mpData, data);
        EXPECT_EQ(layout.mKind, 2);
        EXPECT_EQ(layout.mSurfaceFormat, c.format);
        EXPECT_EQ(layout.mBlocksPerRow, c.blocksPerRow) << c.format;
        EXPECT_EQ(layout.mBlockRows, c.blockRows) << c.format;
        EXPECT_EQ(layout.mSlices, c.slices);
        EXPECT_EQ(layout.mRowPitch, c.rowPitch) << c.format;
        EXPECT_EQ(layout.mSlicePitch, c.slicePitch) << c.format;
    }
    TextureSurfaceLayout layout;
    EXPECT_EQ(frame.list->UploadTexture(layout, &texture, 0, 4, 1, eSurface_RGBA8, 1.0f), nullptr);
    EXPECT_EQ(frame.list->UploadTexture(layout, &texture, 4, 4, 1, eSurface_Unknown, 1.0f), nullptr);
    EXPECT_EQ(frame.list->GetTextureUploads().GetCount(), 5);
}

TEST_F(RenderFrameTextureThreadedTest, AnUploadMakesTheDeviceTextureAndFillsIt)
{
    TextureFrame frame;
    QXTexture texture;
    TextureSurfaceLayout layout;
    auto* data = static_cast<uint8_t*>(frame.list->UploadTexture(layout, &texture, 8, 4, 1, eSurface_RGBA8, 1.0f));
    ASSERT_NE(data, nullptr);
    const std::vector<uint8_t> texels = Pattern(8 * 4 * 4, 9);
    std::memcpy(data, texels.data(), texels.size());
    EXPECT_FALSE(texture.HasD3DTexture());
    EXPECT_EQ(Apply(*frame.list), eRenderFrameApply_Done);
    ASSERT_TRUE(texture.HasD3DTexture());
    EXPECT_EQ(texture.mWidth, 8u);
    EXPECT_EQ(texture.mNumMipLevels, 1u);
    EXPECT_EQ(DeviceBytes(texture, 0), texels);
    EXPECT_TRUE(frame.list->GetTextureUploads().IsEmpty());
}

// Onto a texture that exists: a surface recorded in the lock's own layout reaches the device whole
// (the lock takes the recorded block itself); a smaller one, or one of as many bytes in other rows,
// fills the rows and bytes both layouts hold.
TEST_F(RenderFrameTextureThreadedTest, AnUploadToAnExistingTextureFillsWhatBothLayoutsHold)
{
    struct Case
    {
        uint32_t width, height;
    };
    for (const Case c : {Case{8, 4}, Case{4, 2}, Case{16, 2}, Case{4, 8}})
    {
        QXTexture texture;
        QXTextureCreateParams params;
        params.mSurfaceFormat = eSurface_RGBA8;
        params.mWidth = 8;
        params.mHeight = 4;
        params.mNumMipLevels = 1;
        ASSERT_TRUE(texture.Create(params));
        TextureFrame frame;
        TextureSurfaceLayout layout;
        auto* data = static_cast<uint8_t*>(
            frame.list->UploadTexture(layout, &texture, c.width, c.height, 1, eSurface_RGBA8, 1.0f));
        ASSERT_NE(data, nullptr);
        const std::vector<uint8_t> texels = Pattern(size_t(c.width) * c.height * 4, 5);
        std::memcpy(data, texels.data(), texels.size());
        EXPECT_EQ(Apply(*frame.list), eRenderFrameApply_Done);
        EXPECT_TRUE(frame.list->GetTextureUploads().IsEmpty());
        const std::vector<uint8_t> device = DeviceBytes(texture, 0);
        ASSERT_EQ(device.size(), 8u * 4u * 4u);
        const uint32_t rowBytes = std::min(c.width, 8u) * 4;
        for (uint32_t row = 0; row < std::min(c.height, 4u); ++row)
            EXPECT_TRUE(std::equal(texels.begin() + row * c.width * 4, texels.begin() + row * c.width * 4 + rowBytes,
                                   device.begin() + row * 8 * 4))
                << c.width << " x " << c.height << ", row " << row;
    }
}

// A surface recorded for a texture's own format and sizes is laid out exactly as the texture's lock
// lays out its first surface: the upload relies on it to hand the recorded block to the lock.
TEST_F(RenderFrameTextureThreadedTest, ARecordedSurfaceOfATexturesSizesHasItsLockLayout)
{
    struct Case
    {
        int32_t format;
        uint32_t width, height, depth;
    };
    const Case cases[] = {
        {eSurface_DXT1, 6, 9, 1},  {eSurface_DXT1, 4, 4, 1},  {eSurface_L8, 3, 1, 1},        {eSurface_RGBA8, 5, 2, 1},
        {eSurface_RGBA8, 4, 4, 3}, {eSurface_DXT5, 13, 7, 1}, {eSurface_RGBA8, 128, 128, 1},
    };
    TextureFrame frame;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format << ", " << c.width << " x " << c.height << " x "
                                        << c.depth);
        QXTexture texture;
        texture.mSurfaceFormat = c.format;
        texture.mWidth = c.width;
        texture.mHeight = c.height;
        texture.mDepth = c.depth;
        texture.mNumMipLevels = 1;
        QXTextureLockParams request;
        request.mSurfaceFormat = c.format;
        QXTextureLockedRegion region;
        TextureLockLayout lock;
        ASSERT_TRUE(ComputeTextureLockLayout(texture, request, region, lock));
        TextureSurfaceLayout recorded;
        ASSERT_NE(nullptr, frame.list->UploadTexture(recorded, &texture, c.width, c.height, c.depth, c.format, 1.0f));
        EXPECT_EQ(recorded.mBlocksPerRow, region.mBlocksPerRow);
        EXPECT_EQ(recorded.mBlockRows, region.mBlockRows);
        EXPECT_EQ(recorded.mSlices, region.mDepth);
        EXPECT_EQ(recorded.mRowPitch, lock.mRowPitch);
        EXPECT_EQ(recorded.mSlicePitch, lock.mSlicePitch);
        EXPECT_EQ(size_t{recorded.mSlicePitch} * recorded.mSlices, size_t{lock.mBufferBytes});
    }
}

TEST_F(RenderFrameTextureThreadedTest, AToonGradientOfFourBandsIsMadeWhenApplied)
{
    TextureFrame frame;
    QXTexture texture;
    ASSERT_TRUE(frame.list->AddToonGradient(&texture, Color(0, 0, 0, 1), Color(1, 1, 1, 1), 4));
    EXPECT_FALSE(texture.HasD3DTexture());
    EXPECT_EQ(Apply(*frame.list), eRenderFrameApply_Done);
    const std::vector<uint8_t> texels = DeviceBytes(texture, 0);
    ASSERT_EQ(texels.size(), 64u * 4u);
    const uint8_t expected[] = {0, 85, 170, 255};
    for (int32_t band = 0; band < 4; ++band)
        EXPECT_EQ(texels[size_t(band) * 16 * 4], expected[band]) << band;
    EXPECT_FLOAT_EQ(texture.mToonGradientCutoff, 0.25390625f);
    EXPECT_TRUE(frame.list->GetToonGradients().IsEmpty());
}

TEST_F(RenderFrameTextureThreadedTest, TheRenderStartConnectsTexturesToTheFrameListsAndTeardownEmptiesIt)
{
    ConnectFrameUpdates();
    const TextureRequestHooks& hooks = GetTextureRequestHooks();
    EXPECT_NE(hooks.updateTexture, nullptr);
    EXPECT_NE(hooks.removeTexture, nullptr);
    EXPECT_NE(hooks.removeGlobalTextureRequests, nullptr);
    EXPECT_NE(hooks.lockDevice, nullptr);
    EXPECT_NE(GetRenderThreadHooks().makeUpdateList, nullptr);
    // Waits for loads ask the textures waited for to stay resident.
    EXPECT_NE(GetAsyncLoadHooks().render.mRequestResident, nullptr);
    // Without a render thread there is no frame being built: nothing is queued.
    LoadedTexture loaded(Stored());
    EXPECT_TRUE(RenderFrameUpdateList::GetGlobalTextureRequests().empty());
    EXPECT_FALSE(hooks.updateTexture(loaded.mpTexture.get(), 0, 1.0f));

    TextureFrame frame;
    ASSERT_TRUE(frame.list->UpdateTexture(loaded.mpTexture.get(), 0, 1.0f));
    DisconnectFrameUpdates();
    EXPECT_EQ(loaded.mpTexture->mGlobalListCount, 0);
    EXPECT_TRUE(RenderFrameUpdateList::GetGlobalTextureRequests().empty());
    EXPECT_EQ(GetTextureRequestHooks().updateTexture, nullptr);
    EXPECT_EQ(GetTextureRequestHooks().lockDevice, nullptr);
    EXPECT_EQ(GetRenderThreadHooks().makeUpdateList, nullptr);
    EXPECT_EQ(GetAsyncLoadHooks().render.mRequestResident, nullptr);
}

// The frame lists the render start makes cut their uniform upload space from the pools they are
// given (the frame slot's): without them no draw of the frame would have its uniform blocks.
TEST_F(RenderFrameTextureThreadedTest, TheRenderStartsFrameListsTakeUniformSpaceFromTheFramesPools)
{
    ConnectFrameUpdates();
    {
        GFXTransientFrameLists pools;
        LinearHeap heap(0x10000, -1, eMiscAlloc);
        RenderFrameUpdateList* list = GetRenderThreadHooks().makeUpdateList(heap, &pools, 2, 0);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetUniformBufferPools(), &pools);
        UniformUploadSpace space;
        ASSERT_TRUE(list->AllocateUploadSpace(space, 100));
        EXPECT_NE(space.mpBuffer, nullptr);
        EXPECT_NE(space.mpWrite, nullptr);
        EXPECT_EQ(pools.mLists[eGFXTransient_ParameterBuffer].GetCount(), 1);
    }
    DisconnectFrameUpdates();
}

TEST_F(RenderFrameTextureThreadedTest, TheDevicesTextureQualityReachesStreaming)
{
    RenderDevice::SetTextureQuality(3);
    EXPECT_EQ(GetTextureQuality(), 3);
    LoadedTexture loaded(Stored());
    EXPECT_EQ(loaded.mpTexture->GetWantedSurfaceCount(), 4u);
    RenderDevice::SetTextureQuality(0);
    EXPECT_EQ(GetTextureQuality(), 0);
}
} // namespace
