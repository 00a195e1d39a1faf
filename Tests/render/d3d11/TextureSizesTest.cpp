#include "render/d3d11/SurfaceFormat.h"
#include "render/d3d11/TextureDescription.h"
#include "render/d3d11/TextureLock.h"
#include "render/d3d11/TextureSizes.h"

#include <gtest/gtest.h>

namespace
{

TextureDescription Describe(int32_t layout, int32_t format, uint32_t width, uint32_t height, uint32_t mips,
                            uint32_t allocated)
{
    TextureDescription texture;
    texture.mTextureLayout = layout;
    texture.mSurfaceFormat = format;
    texture.mWidth = width;
    texture.mHeight = height;
    texture.mNumMipLevels = mips;
    texture.mNumMipLevelsAllocated = allocated;
    return texture;
}

TEST(TextureSizesTest, MipCounts)
{
    struct Case
    {
        int32_t format;
        uint32_t width, height, mips;
    };
    const Case cases[] = {
        {eSurface_RGBA8, 16, 16, 5}, {eSurface_RGBA8, 256, 1, 1}, {eSurface_RGBA8, 1, 1, 1},
        {eSurface_RGBA8, 0, 0, 1},   {eSurface_RGBA8, 64, 16, 5}, {eSurface_DXT1, 4, 4, 1},
        {eSurface_DXT1, 16, 16, 3},  {eSurface_DXT1, 100, 60, 4}, {eSurface_PVRTC2, 64, 64, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeMipCount(c.format, c.width, c.height), c.mips) << c.format << " " << c.width;
}

TEST(TextureSizesTest, MemorySizes)
{
    struct Case
    {
        int32_t layout, format;
        uint32_t width, height, depth, arraySize, mips;
        uint64_t bytes;
    };
    const Case cases[] = {
        // Two cubes of 16x16 RGBA8 with 5 mips: 6 faces x 2 cubes x (1024 + 256 + 64 + 16 + 4).
        {eTextureLayout_CubeArray, eSurface_RGBA8, 16, 16, 1, 2, 5, 16368},
        {eTextureLayout_Cube, eSurface_RGBA8, 16, 16, 1, 1, 5, 8184},
        {eTextureLayout_2D, eSurface_RGBA8, 16, 16, 1, 1, 0, 1364}, // 0: the full chain
        {eTextureLayout_2D, eSurface_RGBA8, 4, 4, 1, 1, 10, 84},    // stops after the 1x1 mip
        {eTextureLayout_3D, eSurface_A8, 4, 4, 4, 1, 3, 64 + 8 + 1},
        {eTextureLayout_2DArray, eSurface_RG8, 8, 2, 1, 3, 4, 3 * (32 + 8 + 4 + 2)},
        // Mips below a block still take a whole block: 4 blocks, then 1 block for 4x4, 2x2 and 1x1.
        {eTextureLayout_2D, eSurface_DXT1, 8, 8, 1, 1, 4, 32 + 8 + 8 + 8},
        {eTextureLayout_2D, eSurface_DXT5, 4, 4, 1, 1, 1, 16},
        {eTextureLayout_2D, 14, 64, 64, 1, 1, 1, 0},
        {eTextureLayout_2D, eSurface_RGBA8, 16, 16, 1, 0, 1, 0},
        // Beyond 4 GiB: 64 cubes of 2048x2048 RGBA32F.
        {eTextureLayout_CubeArray, eSurface_RGBA32F, 2048, 2048, 1, 64, 1, 25769803776ull},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeTextureMemorySize(c.layout, c.format, c.width, c.height, c.depth, c.arraySize, c.mips),
                  c.bytes)
            << c.layout << " " << c.format << " " << c.width;
}

TEST(TextureSizesTest, DeviceTextureWithSkippedMips)
{
    // A 4x4 DXT1 texture with 3 mips created skipping 2: one mip, still a whole 4x4 block.
    DeviceTextureSize size;
    ASSERT_TRUE(ComputeDeviceTextureSize(Describe(eTextureLayout_2D, eSurface_DXT1, 4, 4, 3, 0), 2, size));
    EXPECT_EQ(size.mWidth, 4u);
    EXPECT_EQ(size.mHeight, 4u);
    EXPECT_EQ(size.mDepth, 1u);
    EXPECT_EQ(size.mMipLevels, 1u);
    EXPECT_EQ(ComputeTextureMemorySize(eTextureLayout_2D, eSurface_DXT1, size.mWidth, size.mHeight, size.mDepth, 1,
                                       size.mMipLevels),
              8u);

    ASSERT_TRUE(ComputeDeviceTextureSize(Describe(eTextureLayout_2D, eSurface_RGBA8, 100, 60, 7, 0), 1, size));
    EXPECT_EQ(size.mWidth, 50u);
    EXPECT_EQ(size.mHeight, 30u);
    EXPECT_EQ(size.mMipLevels, 6u);

    // Nothing left to create.
    EXPECT_FALSE(ComputeDeviceTextureSize(Describe(eTextureLayout_2D, eSurface_RGBA8, 16, 16, 5, 0), 5, size));
    EXPECT_FALSE(ComputeDeviceTextureSize(Describe(eTextureLayout_2D, eSurface_RGBA8, 16, 16, 40, 0), 32, size));
    EXPECT_FALSE(ComputeDeviceTextureSize(Describe(eTextureLayout_2D, eSurface_RGBA8, 16, 16, 0, 0), 0, size));
}

TEST(TextureSizesTest, FacesAndResidentMips)
{
    struct Case
    {
        int32_t layout;
        uint32_t arraySize, depth, allocated, loaded;
        uint32_t faces, depthOrArray, topResident;
    };
    const Case cases[] = {
        {eTextureLayout_2D, 1, 1, 5, 5, 1, 1, 0},
        {eTextureLayout_2D, 1, 1, 5, 2, 1, 1, 3},
        {eTextureLayout_2D, 1, 1, 5, 0, 1, 1, 4}, // nothing loaded: the smallest mip
        {eTextureLayout_Cube, 1, 1, 5, 12, 6, 1, 3},
        {eTextureLayout_CubeArray, 2, 1, 4, 24, 12, 2, 2},
        {eTextureLayout_2DArray, 3, 1, 4, 12, 3, 3, 0},
        {eTextureLayout_3D, 1, 8, 4, 4, 1, 8, 0},
        // A cube array of no cubes has no faces: no division by zero.
        {eTextureLayout_CubeArray, 0, 1, 4, 6, 0, 0, 3},
    };
    for (const Case& c : cases)
    {
        TextureDescription texture = Describe(c.layout, eSurface_RGBA8, 16, 16, 5, c.allocated);
        texture.mArraySize = c.arraySize;
        texture.mDepth = c.depth;
        texture.mNumSurfacesLoaded = c.loaded;
        EXPECT_EQ(texture.GetFaceCount(), c.faces) << c.layout;
        EXPECT_EQ(texture.GetDepthOrArraySize(), c.depthOrArray) << c.layout;
        EXPECT_EQ(texture.GetTopResidentMip(), c.topResident) << c.layout << " " << c.loaded;
    }
}

TEST(TextureSizesTest, LockOfADXT1Mip)
{
    // Mip 3 of a static 100x60 DXT1 texture: 12x7 texels, 3 blocks per row, 2 block rows.
    const TextureDescription texture = Describe(eTextureLayout_2D, eSurface_DXT1, 100, 60, 4, 4);
    QXTextureLockParams request;
    request.mSurfaceFormat = eSurface_DXT1;
    request.mMipLevel = 3;
    request.mFace = 2; // a 2D texture has one face
    request.mUpload = true;
    QXTextureLockedRegion region;
    TextureLockLayout layout;
    ASSERT_TRUE(ComputeTextureLockLayout(texture, request, region, layout));
    EXPECT_EQ(layout.mRowPitch, 24u);
    EXPECT_EQ(layout.mSlicePitch, 48u);
    EXPECT_EQ(layout.mBufferBytes, 48u);
    EXPECT_EQ(layout.mDeviceMip, 3);
    EXPECT_EQ(layout.mSubresource, 3);
    EXPECT_EQ(region.mBlocksPerRow, 3u);
    EXPECT_EQ(region.mBlockRows, 2u);
    EXPECT_EQ(region.mDepth, 1u);
    EXPECT_EQ(region.mBitsPerBlock, 64u);
    EXPECT_EQ(region.mFace, 0);
    EXPECT_EQ(region.mMipLevel, 3);
    EXPECT_EQ(region.mSurfaceCount, 1);
    EXPECT_TRUE(region.mUpload);
    EXPECT_FALSE(region.mRead);
    EXPECT_EQ(region.mpData, nullptr);
}

TEST(TextureSizesTest, LockSubresourcesAndRefusals)
{
    // A cube of 5 mips with the 3 smallest allocated: face 2, level 3 is device mip 1.
    TextureDescription cube = Describe(eTextureLayout_Cube, eSurface_RGBA8, 64, 64, 5, 3);
    QXTextureLockParams request;
    request.mSurfaceFormat = eSurface_RGBA8;
    request.mMipLevel = 3;
    request.mFace = 2;
    QXTextureLockedRegion region;
    TextureLockLayout layout;
    ASSERT_TRUE(ComputeTextureLockLayout(cube, request, region, layout));
    EXPECT_EQ(layout.mDeviceMip, 1);
    EXPECT_EQ(layout.mSubresource, 2 * 3 + 1);
    EXPECT_EQ(layout.mRowPitch, 8u * 4u);
    EXPECT_EQ(region.mFace, 2);

    struct Refusal
    {
        int32_t mip, face;
    };
    // Mips outside 0 to 31 (256 included: skipping residency checks is a flag of its own) and faces
    // the cube does not have.
    for (const Refusal& r : {Refusal{32, 0}, Refusal{256, 0}, Refusal{-1, 0}, Refusal{0, 6}, Refusal{0, -1}})
    {
        request.mMipLevel = r.mip;
        request.mFace = r.face;
        EXPECT_FALSE(ComputeTextureLockLayout(cube, request, region, layout)) << r.mip << " " << r.face;
        EXPECT_EQ(region.mMipLevel, -1);
        EXPECT_EQ(region.mSurfaceFormat, eSurface_Unknown);
    }

    // A surface whose buffer would pass 2 GiB is refused; 1 GiB is not.
    TextureDescription large = Describe(eTextureLayout_2D, eSurface_RGBA32F, 16384, 16384, 1, 1);
    request.mSurfaceFormat = eSurface_RGBA32F;
    request.mMipLevel = 0;
    request.mFace = 0;
    EXPECT_FALSE(ComputeTextureLockLayout(large, request, region, layout));
    large.mWidth = 8192;
    large.mHeight = 8192;
    ASSERT_TRUE(ComputeTextureLockLayout(large, request, region, layout));
    EXPECT_EQ(layout.mBufferBytes, 1u << 30);
}

TEST(TextureSizesTest, ViewKeysCompareEveryByte)
{
    QXTextureViewParams a;
    QXTextureViewParams b;
    EXPECT_EQ(a, b);
    b.mSpare = 1;
    EXPECT_NE(a.GetKey(), b.GetKey());
    b = a;
    b.mFlags = QXTextureViewParams::eFlag_AlternateFormat;
    EXPECT_FALSE(a == b);
}

} // namespace
