#pragma once

// A texture's platform-independent description (sizes, layout, format, streaming counters), and the
// records that ask for a device texture, a lock and a view.

#include "render/d3d11/SurfaceFormat.h"

#include <cstdint>
#include <cstring>

struct TextureDescription
{
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    uint32_t mDepth = 1;
    // Slices of a 2D array, cubes of a cube array.
    uint32_t mArraySize = 1;
    // Mip levels of the full chain.
    uint32_t mNumMipLevels = 0;
    int32_t mTextureLayout = eTextureLayout_2D;
    int32_t mSurfaceFormat = eSurface_Unknown;
    int32_t mSurfaceMultisample = eSurfaceMultisample_None;
    int32_t mSurfaceGamma = eSurfaceGamma_Unknown;
    // 1 render targets and depth buffers, 2 the back buffer and write-only depth-stencil targets.
    int32_t mAccessMode = 0;
    int32_t mResourceUsage = eResourceUsage_Static;
    // Mip levels the device texture has: always the smallest, so device mip 0 is level
    // mNumMipLevels - mNumMipLevelsAllocated of the full chain.
    uint32_t mNumMipLevelsAllocated = 0;
    // Streaming: a surface is one mip of one face.
    uint32_t mNumSurfacesRequested = 0;
    uint32_t mNumSurfacesRequired = 0;
    uint32_t mNumSurfacesLoaded = 0;

    // Faces per mip: Cube 6, CubeArray 6 per cube, 2DArray one per slice, otherwise 1.
    uint32_t GetFaceCount() const;
    // 3D the depth, 2DArray and CubeArray the array size, otherwise 1.
    uint32_t GetDepthOrArraySize() const;
    bool IsCompressed() const { return IsCompressedSurfaceFormat(mSurfaceFormat); }
    // The most detailed device mip whose surfaces are all loaded: min(A - L, A - 1) on unsigned
    // values, A the allocated mips and L the loaded surfaces per face (0 when a description has no
    // faces).
    uint32_t GetTopResidentMip() const;
};

// What a device texture is created from. Sizes and the mip count are 16-bit; a mip count of 0 is the
// full chain.
struct QXTextureCreateParams
{
    // 0: 1 for render targets (usage 3), else 10.
    int32_t mMemoryCategory = 0;
    int32_t mTextureLayout = eTextureLayout_2D;
    int32_t mSurfaceFormat = eSurface_Unknown;
    int32_t mSurfaceGamma = eSurfaceGamma_Unknown;
    int32_t mSurfaceMultisample = eSurfaceMultisample_None;
    int32_t mResourceUsage = eResourceUsage_Static;
    int32_t mAccessMode = 0;
    uint16_t mWidth = 0;
    uint16_t mHeight = 0;
    uint16_t mDepth = 1;
    uint16_t mArraySize = 1;
    uint16_t mNumMipLevels = 0;
    // Create the device texture in the linear shader view format instead of the resource format.
    bool mTyped = false;
};

class VHAllocator;

// A request to lock one surface (one mip of one face).
struct QXTextureLockParams
{
    // Null: the default allocator.
    VHAllocator* mpAllocator = nullptr;
    // -1: the texture's format.
    int32_t mSurfaceFormat = eSurface_Unknown;
    int32_t mMipLevel = 0;
    int32_t mFace = 0;
    // Locking a surface not yet resident is allowed (streaming fills it).
    bool mSkipResidencyChecks = false;
    // The caller wants the current contents: no CPU buffer is allocated.
    bool mRead = false;
    // The data is sent to the device when the lock ends.
    bool mUpload = false;
};

// Mip levels are 0 to 31: a mip beyond that has no texels in 32-bit sizes.
constexpr int32_t kMaxTextureMipLevels = 32;

// A locked surface: where its bytes are and how they are laid out.
struct QXTextureLockedRegion
{
    // Owns the data; null when the data is mapped device memory or absent.
    VHAllocator* mpAllocator = nullptr;
    void* mpData = nullptr;
    uint32_t mRowPitch = 0;
    uint32_t mSlicePitch = 0;
    int32_t mSurfaceFormat = eSurface_Unknown;
    int32_t mMipLevel = -1;
    int32_t mFace = 0;
    int32_t mSurfaceCount = 0;
    uint32_t mBlocksPerRow = 0;
    uint32_t mBlockRows = 0;
    uint32_t mDepth = 1;
    uint32_t mBitsPerBlock = 0;
    bool mRead = false;
    bool mUpload = false;
};

// The key of a shader-resource or unordered-access view, compared as one 64-bit value.
struct QXTextureViewParams
{
    enum : uint8_t
    {
        eFlag_NoSRGB = 1,
        eFlag_AlternateFormat = 2,
    };

    // First cube of a cube array, first depth slice of a 3D unordered-access view.
    uint16_t mFirstSlice = 0;
    uint16_t mSliceCount = 1;
    uint8_t mFlags = 0;
    // Not read by view creation; part of the key.
    uint8_t mSpare = 0;
    uint8_t mFirstMip = 0;
    uint8_t mMipCount = 255;

    // Compared for every cached view a bind looks at: inline.
    uint64_t GetKey() const
    {
        uint64_t key = 0;
        std::memcpy(&key, this, sizeof(key));
        return key;
    }
    bool operator==(const QXTextureViewParams& other) const { return GetKey() == other.GetKey(); }
};
static_assert(sizeof(QXTextureViewParams) == 8, "a view key is one 64-bit value");
