// libFuzzer target of texture files ("d3dtx"): the input is read as a texture through the binary
// meta stream; a texture that reads is streamed whole into the recording render device (its reads run
// on the job workers, their completions here), then released. A refused file keeps no region, no
// auxiliary record and no pixel data; a read one never loads more surfaces than its chain has, and
// after it goes nothing stays alive on the device and no bytes are counted. Textures whose whole chain
// would take more than 64 MiB of device memory are read but not streamed (the device would make the
// whole chain first). At exit, how many files were read, refused and streamed. With
// D3DTX_READ_FUZZ_SEEDS=<folder> set, textures written by the engine's writer go there first.

#include "FuzzRecordingDevice.h"
#include "core/jobs/CallbackQueues.h"
#include "properties/PropertiesStartUp.h"
#include "render/GFXPlatform.h"
#include "render/GPUMemoryStats.h"
#include "render/QXTexture.h"
#include "render/RenderContainers.h"
#include "render/RenderDeviceCreation.h"
#include "render/d3d11/TextureSizes.h"

#include <cstring>
#include <vector>

namespace
{
uint64_t gRead = 0;
uint64_t gRefused = 0;
uint64_t gStreamed = 0;
size_t gBaseline = 0;
constexpr uint64_t kMaxStreamedBytes = 64ull << 20;

// A System texture of the chain given, every surface filled with its mip number, written whole.
std::vector<uint8_t> WrittenTexture(int32_t format, uint32_t width, uint32_t height, uint32_t mips, bool aux)
{
    QXTexture texture;
    texture.mSurfaceFormat = format;
    texture.mWidth = width;
    texture.mHeight = height;
    texture.mNumMipLevels = mips;
    texture.mResourceUsage = eResourceUsage_System;
    RequireFuzzSetUp(texture.CreateD3DTexture(nullptr, 0), "seed texture");
    texture.mNumSurfacesLoaded = texture.mNumSurfacesRequested = texture.mNumSurfacesRequired = mips;
    for (uint32_t mip = 0; mip < mips; ++mip)
    {
        QXTextureLockParams request;
        request.mMipLevel = static_cast<int32_t>(mip);
        request.mUpload = true;
        QXTextureLockedRegion region;
        if (void* data = texture.Lock(region, request))
            std::memset(data, static_cast<int>(mip * 37 + 1), static_cast<size_t>(region.mSlicePitch) * region.mDepth);
        texture.Unlock(region);
    }
    if (aux)
    {
        auto* record = new QXTexture::AuxiliaryData();
        record->mType = Symbol("fuzz");
        record->mData.Assign(6, "bytes", 8);
        texture.mpAuxDataHead = texture.mpAuxDataTail = record;
        texture.mAuxDataCount = 1;
    }
    texture.mToonRegions.Push(QXToonGradientRegion{Color(1, 0, 0, 1), 0.5f, 0.25f});
    return StreamBytes(WriteFuzzObject(texture));
}

void WriteTextureSeeds(const char* folder)
{
    WriteSeedBytes(folder, 0, ".d3dtx", WrittenTexture(eSurface_DXT1, 4, 4, 3, false));
    WriteSeedBytes(folder, 1, ".d3dtx", WrittenTexture(eSurface_L8, 3, 1, 1, false));
    WriteSeedBytes(folder, 2, ".d3dtx", WrittenTexture(eSurface_RGBA8, 16, 8, 5, true));
    WriteSeedBytes(folder, 3, ".d3dtx", WrittenTexture(eSurface_DXT5, 64, 64, 7, false));
}

void PrintTextureOutcomes()
{
    std::fprintf(stderr, "textures: %llu read, %llu refused, %llu streamed\n", (unsigned long long)gRead,
                 (unsigned long long)gRefused, (unsigned long long)gStreamed);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToProperties);
    RequireFuzzSetUp(CallbackQueues::Create(), "callback queues");
    RegisterRenderContainers();
    d3d11rec::ResetRecording();
    d3d11rec::SetLogMode(d3d11rec::LogMode::CountOnly);
    RequireFuzzSetUp(CreateRenderDevice() && StartGFXPlatform(), "recording render device");
    if (const char* folder = std::getenv("D3DTX_READ_FUZZ_SEEDS"))
        WriteTextureSeeds(folder);
    gBaseline = d3d11rec::Census().size();
    std::atexit(&PrintTextureOutcomes);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        QXTexture texture;
        if (!ReadFuzzObject(FuzzInputStream(data, size), texture))
        {
            ++gRefused;
            if (texture.mRegionHeaders.GetSize() != 0 || texture.HasStreamData() || texture.mAuxDataCount != 0)
                std::abort();
        }
        else
        {
            ++gRead;
            const uint64_t bytes =
                ComputeTextureMemorySize(texture.mTextureLayout, texture.mSurfaceFormat, texture.mWidth,
                                         texture.mHeight, texture.mDepth, texture.mArraySize, texture.mNumMipLevels);
            if (texture.HasStreamData() && bytes <= kMaxStreamedBytes && texture.mNumMipLevels <= 16)
            {
                ++gStreamed;
                texture.MakeFullyResident();
                if (texture.IsStreaming() || texture.IsLocked() ||
                    texture.mNumSurfacesLoaded > texture.GetFaceCount() * texture.mNumMipLevels)
                    std::abort();
            }
            // The pixel data reads from the input, which goes when this call ends.
            texture.mpPixelData = nullptr;
        }
    }
    d3d11rec::ClearMessages();
    if (d3d11rec::Census().size() != gBaseline || GetGPUMemoryStats().mTotal.load() != 0)
        std::abort();
    return 0;
}
