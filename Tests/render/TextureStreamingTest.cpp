#include "render/TextureFixture.h"

#include "render/config/RenderDevice.h"

#include <squish.h>

namespace
{

// Threaded: the reads run on the job workers; their completions are waited for on the token.
class TextureStreamingThreadedTest : public TextureFixture
{
protected:
    // A stored texture of the given chain filled with filler bytes (every mip).
    static Bytes StoredChain(int32_t format, uint32_t size, uint32_t mips, int32_t type = eTxStandard)
    {
        std::unique_ptr<QXTexture> texture = MakeStored(format, size, size, mips);
        texture->mType = type;
        for (uint32_t mip = 0; mip < mips; ++mip)
        {
            QXTextureLockedRegion probe;
            QXTextureLockParams request;
            request.mMipLevel = static_cast<int32_t>(mip);
            request.mRead = true;
            texture->Lock(probe, request);
            const size_t bytes =
                static_cast<size_t>((probe.mBitsPerBlock * probe.mBlocksPerRow + 7) / 8) * probe.mBlockRows;
            texture->Unlock(probe);
            Fill(*texture, static_cast<int32_t>(mip), Pattern(bytes, mip + 1));
        }
        int32_t result = 0;
        Bytes stored = Write(*texture, &result);
        EXPECT_EQ(result, eMetaOp_Succeed);
        return stored;
    }

    static std::vector<uint8_t> MipBytes(int32_t format, uint32_t size, uint32_t mip)
    {
        const SurfaceFormatInfo info = GetSurfaceFormatInfo(format);
        const uint32_t edge = std::max(size >> mip, 1u);
        const uint32_t blocks = (edge + info.mBlockWidth - 1) / info.mBlockWidth;
        return Pattern(static_cast<size_t>(blocks) * blocks * info.mBitsPerBlock / 8, mip + 1);
    }
};

TEST_F(TextureStreamingThreadedTest, TwelveMipDXT1StreamsInThreeReadsAndOneWithQualityTwo)
{
    const Bytes stored = StoredChain(eSurface_DXT1, 2048, 12);
    {
        LoadedTexture loaded(stored);
        ASSERT_EQ(loaded.mResult, eMetaOp_Succeed);
        CountingStream* counter = loaded.CountReads();
        QXTexture& texture = *loaded.mpTexture;
        EXPECT_EQ(texture.GetWantedSurfaceCount(), 12u);
        ASSERT_TRUE(texture.RequestAllMips());
        texture.WaitForStreaming();
        EXPECT_EQ(counter->Reads(), (std::vector<uint32_t>{174776, 524288, 2097152}));
        EXPECT_EQ(texture.mNumSurfacesLoaded, 12u);
        EXPECT_EQ(texture.mNumMipLevelsAllocated, 12u);
        EXPECT_TRUE(texture.IsFullyResident());
        EXPECT_FALSE(texture.HasStreamData());
        for (uint32_t mip : {0u, 1u, 9u, 11u})
            EXPECT_EQ(DeviceBytes(texture, static_cast<int32_t>(mip)), MipBytes(eSurface_DXT1, 2048, mip)) << mip;
    }
    SetTextureQuality(2);
    {
        LoadedTexture loaded(stored);
        ASSERT_EQ(loaded.mResult, eMetaOp_Succeed);
        CountingStream* counter = loaded.CountReads();
        QXTexture& texture = *loaded.mpTexture;
        EXPECT_EQ(texture.GetWantedSurfaceCount(), 10u);
        ASSERT_TRUE(texture.RequestAllMips());
        texture.WaitForStreaming();
        EXPECT_EQ(counter->Reads(), (std::vector<uint32_t>{174776}));
        EXPECT_EQ(texture.mNumSurfacesLoaded, 10u);
        EXPECT_EQ(texture.mNumMipLevelsAllocated, 10u);
        EXPECT_TRUE(texture.IsFullyResident());
        EXPECT_EQ(DeviceBytes(texture, 2), MipBytes(eSurface_DXT1, 2048, 2));
    }
}

TEST_F(TextureStreamingThreadedTest, QualityKeepsOneMipAndExemptTypesKeepAll)
{
    SetTextureQuality(2);
    struct Case
    {
        uint32_t mips;
        int32_t type;
        uint32_t wanted;
    };
    for (const Case c : {Case{10, eTxStandard, 8}, Case{1, eTxStandard, 1}, Case{10, eTxEnvMap, 10},
                         Case{10, eTxToonLookup, 10}, Case{2, eTxStandard, 1}})
    {
        QXTexture texture;
        texture.mNumMipLevels = c.mips;
        texture.mType = c.type;
        EXPECT_EQ(texture.GetWantedSurfaceCount(), c.wanted) << c.mips << " " << c.type;
    }
    QXTexture cube;
    cube.mTextureLayout = eTextureLayout_Cube;
    cube.mNumMipLevels = 10;
    EXPECT_EQ(cube.GetWantedSurfaceCount(), 48u);
}

TEST_F(TextureStreamingThreadedTest, MipRequestsRoundRequiredAndRequested)
{
    RenderDevice::SetPlatformFeature(7);
    const Bytes stored = StoredChain(eSurface_RGBA8, 64, 7);
    struct Case
    {
        float mips;
        uint32_t required;
        uint32_t requested;
    };
    for (const Case c : {Case{2.3f, 2, 3}, Case{2.6f, 3, 3}})
    {
        SCOPED_TRACE(c.mips);
        LoadedTexture loaded(stored);
        ASSERT_EQ(loaded.mResult, eMetaOp_Succeed);
        QXTexture& texture = *loaded.mpTexture;
        ASSERT_TRUE(texture.RequestMips(c.mips));
        EXPECT_EQ(texture.mNumSurfacesRequired, c.required);
        EXPECT_EQ(texture.mNumSurfacesRequested, c.requested);
        texture.WaitForStreaming();
        EXPECT_EQ(texture.mNumMipLevelsAllocated, c.requested + 1) << "the smallest mips, one beyond the request";
    }
    RenderDevice::ClearPlatformFeatures();
}

TEST_F(TextureStreamingThreadedTest, LargerRequestsRemakeTheChainAndStreamAgain)
{
    RenderDevice::SetPlatformFeature(7);
    const Bytes stored = StoredChain(eSurface_RGBA8, 64, 7);
    LoadedTexture loaded(stored);
    ASSERT_EQ(loaded.mResult, eMetaOp_Succeed);
    QXTexture& texture = *loaded.mpTexture;
    ASSERT_TRUE(texture.RequestMips(2.3f));
    texture.WaitForStreaming();
    EXPECT_EQ(texture.mNumMipLevelsAllocated, 4u);
    EXPECT_EQ(texture.mNumSurfacesLoaded, 3u);
    EXPECT_TRUE(texture.HasStreamData());

    // Every mip: the device texture is made again with the whole chain and filled from the start.
    ASSERT_TRUE(texture.RequestAllMips());
    texture.WaitForStreaming();
    EXPECT_EQ(texture.mNumMipLevelsAllocated, 7u);
    EXPECT_EQ(texture.mNumSurfacesLoaded, 7u);
    EXPECT_TRUE(texture.IsFullyResident());
    for (uint32_t mip = 0; mip < 7; ++mip)
        EXPECT_EQ(DeviceBytes(texture, static_cast<int32_t>(mip)), MipBytes(eSurface_RGBA8, 64, mip)) << mip;
    RenderDevice::ClearPlatformFeatures();
}

TEST_F(TextureStreamingThreadedTest, SmallRegionsShareBatchesOfSixtyFourKilobytes)
{
    // 2048-wide L8 rows: mips 0 to 11 hold 4 MiB down to 1 byte; the first batch takes every mip
    // from the smallest until 64 KiB are reached (mip 3, 256x256, ends it), then one mip each.
    const Bytes stored = StoredChain(eSurface_L8, 2048, 12);
    LoadedTexture loaded(stored);
    ASSERT_EQ(loaded.mResult, eMetaOp_Succeed);
    CountingStream* counter = loaded.CountReads();
    loaded.mpTexture->MakeFullyResident();
    const std::vector<uint32_t> reads = counter->Reads();
    ASSERT_EQ(reads.size(), 4u);
    EXPECT_EQ(reads[1], 1024u * 1024 / 4 * 1);
    EXPECT_EQ(reads[3], 2048u * 2048);
    EXPECT_EQ(loaded.mpTexture->mNumSurfacesLoaded, 12u);
}

TEST_F(TextureStreamingThreadedTest, BlockCompressedUploadsDecodeToTheTexelsWritten)
{
    // A BC3 texture of 16x16 with its chain down to 4x4, streamed into a DEFAULT device texture.
    std::vector<std::vector<uint8_t>> rgba;
    Bytes stored;
    {
        std::unique_ptr<QXTexture> texture = MakeStored(eSurface_DXT5, 16, 16, 3);
        for (int mip = 0; mip < 3; ++mip)
        {
            const int size = 16 >> mip;
            std::vector<uint8_t> image(static_cast<size_t>(size) * size * 4);
            for (size_t i = 0; i < image.size(); ++i)
                image[i] = static_cast<uint8_t>((i * 37 + static_cast<size_t>(mip) * 11) & 0xFF);
            std::vector<uint8_t> blocks(static_cast<size_t>(squish::GetStorageRequirements(size, size, squish::kDxt5)));
            squish::CompressImage(image.data(), size, size, blocks.data(), squish::kDxt5);
            Fill(*texture, mip, blocks);
            std::vector<uint8_t> decoded(image.size());
            squish::DecompressImage(decoded.data(), size, size, blocks.data(), squish::kDxt5);
            rgba.push_back(decoded);
        }
        stored = Write(*texture);
    }
    LoadedTexture loaded(stored);
    ASSERT_EQ(loaded.mResult, eMetaOp_Succeed);
    loaded.mpTexture->mResourceUsage = eResourceUsage_Static;
    loaded.mpTexture->MakeFullyResident();
    for (int mip = 0; mip < 3; ++mip)
    {
        const int size = 16 >> mip;
        const std::vector<uint8_t> device = DeviceBytes(*loaded.mpTexture, mip);
        ASSERT_EQ(device.size(), static_cast<size_t>(squish::GetStorageRequirements(size, size, squish::kDxt5)));
        std::vector<uint8_t> decoded(static_cast<size_t>(size) * size * 4);
        squish::DecompressImage(decoded.data(), size, size, device.data(), squish::kDxt5);
        EXPECT_EQ(decoded, rgba[mip]) << "mip " << mip;
    }
}

TEST_F(TextureStreamingThreadedTest, OptionalMipsWaitWhileDeferredThisFrame)
{
    RenderDevice::SetPlatformFeature(7);
    const Bytes stored = StoredChain(eSurface_RGBA8, 64, 7);
    LoadedTexture loaded(stored);
    ASSERT_EQ(loaded.mResult, eMetaOp_Succeed);
    QXTexture& texture = *loaded.mpTexture;
    texture.SetStreamDeferFrame(0);
    EXPECT_TRUE(texture.IsStreamDeferredThisFrame());
    ASSERT_TRUE(texture.RequestOptionalMips(3.0f));
    EXPECT_FALSE(texture.IsStreaming()) << "only optional surfaces are missing";
    EXPECT_TRUE(texture.NeedsStreaming() == false);
    AdvanceTextureFrame();
    EXPECT_TRUE(texture.NeedsStreaming());
    texture.UpdateStreaming();
    texture.WaitForStreaming();
    EXPECT_EQ(texture.mNumSurfacesLoaded, 3u);
    RenderDevice::ClearPlatformFeatures();
}

TEST_F(TextureStreamingThreadedTest, AFailedReadEndsStreamingWithTheSurfacesLoaded)
{
    // Mips 8 to 1 stream in one batch, mip 0 (256 KiB) alone; the pixel data is cut so that mip 0
    // cannot be read whole.
    const Bytes stored = StoredChain(eSurface_RGBA8, 256, 9);
    LoadedTexture loaded(stored);
    ASSERT_EQ(loaded.mResult, eMetaOp_Succeed);
    QXTexture& texture = *loaded.mpTexture;
    texture.mpPixelData = texture.mpPixelData->CreateSubStream(0, texture.mpPixelData->GetSize() - 1);
    texture.MakeFullyResident();
    EXPECT_EQ(texture.mNumSurfacesLoaded, 8u);
    EXPECT_FALSE(texture.IsLocked());
    EXPECT_FALSE(texture.HasStreamData());
    const uint32_t loadedSurfaces = texture.mNumSurfacesLoaded;
    texture.MakeFullyResident();
    EXPECT_EQ(texture.mNumSurfacesLoaded, loadedSurfaces);
}

// A stored region without bytes (a header of size, pitch and slice pitch 0, which fits any mip) streams
// as a batch of its own that reads nothing and copies nothing; the regions after it stream as usual.
TEST_F(TextureStreamingThreadedTest, ARegionWithoutBytesStreamsAloneAndTheRestFollow)
{
    RenderDevice::SetPlatformFeature(7);
    const Bytes stored = StoredChain(eSurface_RGBA8, 64, 7);
    LoadedTexture loaded(stored);
    ASSERT_EQ(loaded.mResult, eMetaOp_Succeed);
    QXTexture& texture = *loaded.mpTexture;
    // The smallest mip's region holds no bytes: the pixel data starts with the next region's.
    QXTexture::RegionStreamHeader& first = texture.mRegionHeaders[0];
    ASSERT_EQ(first.mMipIndex, 6);
    const uint64_t skipped = static_cast<uint64_t>(first.mDataSize);
    first.mDataSize = first.mPitch = first.mSlicePitch = 0;
    texture.mpPixelData = texture.mpPixelData->CreateSubStream(skipped, texture.mpPixelData->GetSize() - skipped);
    CountingStream* counter = loaded.CountReads();

    ASSERT_TRUE(texture.RequestMips(0.0f)); // one surface: the region without bytes alone
    texture.WaitForStreaming();
    EXPECT_EQ(texture.mNumSurfacesLoaded, 1u);
    EXPECT_TRUE(counter->Reads().empty()) << "nothing to read";
    ASSERT_TRUE(texture.RequestAllMips());
    texture.WaitForStreaming();
    EXPECT_EQ(texture.mNumSurfacesLoaded, 7u);
    EXPECT_TRUE(texture.IsFullyResident());
    for (uint32_t mip = 0; mip < 6; ++mip)
        EXPECT_EQ(DeviceBytes(texture, static_cast<int32_t>(mip)), MipBytes(eSurface_RGBA8, 64, mip)) << mip;
    RenderDevice::ClearPlatformFeatures();
}

TEST_F(TextureStreamingThreadedTest, ReleasingAStreamingTextureRunsItsCompletionFirst)
{
    const Bytes stored = StoredChain(eSurface_DXT1, 2048, 12);
    LoadedTexture loaded(stored);
    ASSERT_EQ(loaded.mResult, eMetaOp_Succeed);
    ASSERT_TRUE(loaded.mpTexture->RequestAllMips());
    loaded.mpTexture->ReleaseAll();
    EXPECT_FALSE(loaded.mpTexture->IsStreaming());
    EXPECT_FALSE(loaded.mpTexture->HasD3DTexture());
    EXPECT_FALSE(loaded.mpTexture->IsLocked());
}

} // namespace
