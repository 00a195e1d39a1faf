#pragma once

// Textures on the recording device with serialisation, job workers and callback queues: textures
// made with a stored description, filled through locks, written with the engine's writer and read
// back, and a pixel-data stream that records the reads streaming asks of it.

#include "render/GFXContextFixture.h"
#include "render/QXTexture.h"
#include "render/RenderContainers.h"
#include "support/MetaStreamTestSupport.h"
#include "support/WorkerServices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

// Forwards reads to another stream and notes the size of each.
class CountingStream : public DataStream
{
public:
    explicit CountingStream(const Ptr<DataStream>& inner) : DataStream(inner->GetAddress()), mpInner(inner) {}

    bool ReadBlocking(DataStreamOp& op) override
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mReads.push_back(op.mSize);
        }
        return mpInner->ReadBlocking(op);
    }
    bool WriteBlocking(DataStreamOp&) override { return false; }
    void GetInfo(DataStreamInfo& info, uint32_t flags) override { mpInner->GetInfo(info, flags); }

    std::vector<uint32_t> Reads()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mReads;
    }

private:
    Ptr<DataStream> mpInner;
    std::mutex mMutex;
    std::vector<uint32_t> mReads;
};

// A texture read from stored bytes; the bytes stay alive as long as the texture may stream from them.
struct LoadedTexture
{
    explicit LoadedTexture(const Bytes& bytes) : mSource(bytes)
    {
        MetaStream stream;
        if (!stream.Attach(mSource.mStream, eMetaStreamMode_Read, MetaStreamParams()))
            return;
        mResult = MetaSerializeObject(&stream, mpTexture.get(), GetMetaClassDescription<QXTexture>());
    }
    // Puts a read counter in front of the pixel data.
    CountingStream* CountReads()
    {
        auto* counter = new CountingStream(mpTexture->mpPixelData);
        mpTexture->mpPixelData = Ptr<DataStream>(counter);
        return counter;
    }

    ByteSource mSource;
    std::unique_ptr<QXTexture> mpTexture = std::make_unique<QXTexture>();
    int32_t mResult = -1;
};

class TextureFixture : public GFXStartedContextFixture
{
protected:
    void SetUp() override
    {
        GFXStartedContextFixture::SetUp();
        RegisterRenderContainers();
        mpServices = std::make_unique<WorkerServices>();
    }
    void TearDown() override
    {
        SetTextureQuality(0);
        mpServices.reset();
        GFXStartedContextFixture::TearDown();
    }

    // A texture with the description given and every mip on the device (the smallest ones first
    // mips of the chain), ready to be filled and written.
    static std::unique_ptr<QXTexture> MakeStored(int32_t format, uint32_t width, uint32_t height, uint32_t mips,
                                                 int32_t usage = eResourceUsage_System)
    {
        auto texture = std::make_unique<QXTexture>();
        texture->mSurfaceFormat = format;
        texture->mWidth = width;
        texture->mHeight = height;
        texture->mNumMipLevels = mips;
        texture->mResourceUsage = usage;
        texture->mSurfaceGamma = eSurfaceGamma_Linear;
        EXPECT_TRUE(texture->CreateD3DTexture(nullptr, 0));
        texture->mNumSurfacesLoaded = texture->mNumSurfacesRequested = texture->mNumSurfacesRequired = mips;
        return texture;
    }

    // Fills one surface with tightly packed rows of blocks.
    static void Fill(QXTexture& texture, int32_t mip, const std::vector<uint8_t>& bytes, int32_t face = 0)
    {
        QXTextureLockParams request;
        request.mMipLevel = mip;
        request.mFace = face;
        request.mUpload = true;
        QXTextureLockedRegion region;
        uint8_t* data = static_cast<uint8_t*>(texture.Lock(region, request));
        ASSERT_NE(data, nullptr);
        const uint32_t rowBytes = (region.mBitsPerBlock * region.mBlocksPerRow + 7) / 8;
        ASSERT_EQ(bytes.size(), static_cast<size_t>(rowBytes) * region.mBlockRows * region.mDepth);
        for (uint32_t row = 0; row < region.mBlockRows * region.mDepth; ++row)
            std::memcpy(data + static_cast<size_t>(row) * region.mRowPitch, bytes.data() + row * rowBytes, rowBytes);
        texture.Unlock(region);
    }

    // The device's bytes of one surface (tightly packed rows of blocks).
    static std::vector<uint8_t> DeviceBytes(const QXTexture& texture, int32_t mip, int32_t face = 0)
    {
        const int64_t deviceMip =
            static_cast<int64_t>(mip) - texture.mNumMipLevels + static_cast<int64_t>(texture.mNumMipLevelsAllocated);
        if (deviceMip < 0 || texture.GetD3DTexture() == nullptr)
            return {};
        return d3d11rec::ReadBack(texture.GetD3DTexture(),
                                  static_cast<UINT>(face * texture.mNumMipLevelsAllocated + deviceMip));
    }

    static Bytes Write(QXTexture& texture, int32_t* pResult = nullptr) { return WriteObject(texture, pResult); }

    // Deterministic filler bytes.
    static std::vector<uint8_t> Pattern(size_t size, uint32_t seed)
    {
        std::vector<uint8_t> bytes(size);
        uint32_t state = seed * 2654435761u + 1;
        for (uint8_t& b : bytes)
        {
            state = state * 1664525u + 1013904223u;
            b = static_cast<uint8_t>(state >> 24);
        }
        return bytes;
    }

    std::unique_ptr<WorkerServices> mpServices;
};
