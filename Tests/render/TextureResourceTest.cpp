#include "render/TextureFixture.h"

#include "render/d3d11/SurfaceFormatTable.h"

#include <squish.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace
{

// Where the stream header of a written texture without auxiliary data starts: it ends the default
// section, followed by the region headers.
size_t StreamHeaderOffset(const Bytes& stream, uint32_t regions)
{
    const uint32_t classes = ReadU32(stream, 16);
    const uint32_t defaultSize = ReadU32(stream, 4) & 0x7FFFFFFF;
    return 20 + 12 * static_cast<size_t>(classes) + defaultSize - 12 - 24 * static_cast<size_t>(regions);
}

void PatchU32(Bytes& bytes, size_t at, uint32_t value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

// RGBA texels of a w x h gradient image.
std::vector<uint8_t> Image(int width, int height, uint32_t seed)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* t = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            t[0] = static_cast<uint8_t>(x * 255 / std::max(width - 1, 1));
            t[1] = static_cast<uint8_t>(y * 255 / std::max(height - 1, 1));
            t[2] = static_cast<uint8_t>((seed * 40 + x * 16) & 0xFF);
            t[3] = static_cast<uint8_t>(255 - ((x + y) * 9 & 0x7F));
        }
    return rgba;
}

std::vector<uint8_t> Compress(const std::vector<uint8_t>& rgba, int width, int height, int flags)
{
    std::vector<uint8_t> blocks(static_cast<size_t>(squish::GetStorageRequirements(width, height, flags)));
    squish::CompressImage(rgba.data(), width, height, blocks.data(), flags);
    return blocks;
}

std::vector<uint8_t> Decompress(const std::vector<uint8_t>& blocks, int width, int height, int flags)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    squish::DecompressImage(rgba.data(), width, height, blocks.data(), flags);
    return rgba;
}

using TextureResourceTest = TextureFixture;

TEST_F(TextureResourceTest, WrittenDXT1ChainStoresSmallestMipFirstAndStreamsBackTheSameBlocks)
{
    // 4x4, 2x2 and 1x1: one BC1 block each, made by squish from real images.
    std::vector<std::vector<uint8_t>> images;
    std::vector<std::vector<uint8_t>> blocks;
    Bytes stored;
    {
        std::unique_ptr<QXTexture> texture = MakeStored(eSurface_DXT1, 4, 4, 3);
        texture->mName = "ramp";
        for (int mip = 0; mip < 3; ++mip)
        {
            const int size = 4 >> mip;
            images.push_back(Image(size, size, static_cast<uint32_t>(mip)));
            blocks.push_back(Compress(images.back(), size, size, squish::kDxt1));
            ASSERT_EQ(blocks.back().size(), 8u);
            Fill(*texture, mip, blocks.back());
        }
        int32_t result = 0;
        stored = Write(*texture, &result);
        ASSERT_EQ(result, eMetaOp_Succeed);
        EXPECT_EQ(texture->mVersion, 9);
    }
    const size_t at = StreamHeaderOffset(stored, 3);
    EXPECT_EQ(ReadU32(stored, at), 3u);
    EXPECT_EQ(ReadU32(stored, at + 4), 0u);
    EXPECT_EQ(ReadU32(stored, at + 8), 24u);
    for (uint32_t i = 0; i < 3; ++i)
    {
        const size_t region = at + 12 + 24 * i;
        EXPECT_EQ(ReadU32(stored, region), 0u);         // face
        EXPECT_EQ(ReadU32(stored, region + 4), 2u - i); // mip 2, 1, 0
        EXPECT_EQ(ReadU32(stored, region + 8), 1u);     // one mip
        EXPECT_EQ(ReadU32(stored, region + 12), 8u);    // data size
        EXPECT_EQ(ReadU32(stored, region + 16), 8u);    // pitch
        EXPECT_EQ(ReadU32(stored, region + 20), 8u);    // slice pitch
    }

    LoadedTexture loaded(stored);
    ASSERT_EQ(loaded.mResult, eMetaOp_Succeed);
    QXTexture& texture = *loaded.mpTexture;
    EXPECT_EQ(std::string(texture.mName.c_str()), "ramp");
    EXPECT_EQ(texture.mNumMipLevels, 3u);
    EXPECT_EQ(texture.mVersion, 9);
    ASSERT_EQ(texture.mRegionHeaders.GetSize(), 3);
    ASSERT_TRUE(texture.HasStreamData());
    EXPECT_FALSE(texture.HasD3DTexture()) << "reading creates no device objects";
    EXPECT_EQ(texture.mNumSurfacesLoaded, 0u);

    // Streamed as a DEFAULT texture: uploads go through the device's update.
    texture.mResourceUsage = eResourceUsage_Static;
    texture.MakeFullyResident();
    EXPECT_EQ(texture.mNumSurfacesLoaded, 3u);
    EXPECT_FALSE(texture.HasStreamData()) << "the pixel data goes once every surface is in";
    for (int mip = 0; mip < 3; ++mip)
    {
        SCOPED_TRACE(mip);
        const int size = 4 >> mip;
        const std::vector<uint8_t> device = DeviceBytes(texture, mip);
        EXPECT_EQ(device, blocks[mip]);
        // The texels squish decodes from the device's blocks are those of the blocks written.
        EXPECT_EQ(Decompress(device, size, size, squish::kDxt1), Decompress(blocks[mip], size, size, squish::kDxt1));
    }
}

TEST_F(TextureResourceTest, RowsArePaddedToAPitchOfFourBytes)
{
    struct Case
    {
        int32_t format;
        uint32_t width;
        uint32_t pitch;
    };
    for (const Case c : {Case{eSurface_L8, 3, 4}, Case{eSurface_RGBA8, 3, 12}})
    {
        SCOPED_TRACE(c.format);
        std::unique_ptr<QXTexture> texture = MakeStored(c.format, c.width, 1, 1);
        const std::vector<uint8_t> texels = Pattern(c.format == eSurface_L8 ? 3 : 12, 5);
        Fill(*texture, 0, texels);
        const Bytes stored = Write(*texture);
        const size_t at = StreamHeaderOffset(stored, 1);
        EXPECT_EQ(ReadU32(stored, at + 8), c.pitch);       // total
        EXPECT_EQ(ReadU32(stored, at + 12 + 12), c.pitch); // data size
        EXPECT_EQ(ReadU32(stored, at + 12 + 16), c.pitch); // pitch

        LoadedTexture loaded(stored);
        ASSERT_EQ(loaded.mResult, eMetaOp_Succeed);
        const Bytes pixels = StreamBytes(loaded.mpTexture->mpPixelData);
        Bytes expected(texels.begin(), texels.end());
        expected.resize(c.pitch, 0);
        EXPECT_EQ(pixels, expected);
    }
}

TEST_F(TextureResourceTest, AWriteWithoutEverySurfaceWritesNothing)
{
    // Fewer mips on the device than the chain: answer 2.
    std::unique_ptr<QXTexture> partial = MakeStored(eSurface_RGBA8, 8, 8, 4);
    partial->CreateD3DTexture(nullptr, 2);
    int32_t result = 0;
    Bytes stored = Write(*partial, &result);
    EXPECT_EQ(result, QXTexture::kSerializeNotWritten);
    EXPECT_EQ(DefaultSection(stored).size(), 0u);

    // A device-only texture gives no data to a read lock: an error, and nothing written.
    QXTexture deviceOnly;
    QXTextureCreateParams params;
    params.mSurfaceFormat = eSurface_RGBA8;
    params.mWidth = 4;
    params.mHeight = 4;
    ASSERT_TRUE(deviceOnly.Create(params));
    stored = Write(deviceOnly, &result);
    EXPECT_EQ(result, QXTexture::kSerializeError);
    EXPECT_EQ(DefaultSection(stored).size(), 0u);
    EXPECT_FALSE(deviceOnly.IsLocked());
}

TEST_F(TextureResourceTest, StoredMipCountAndSlicePitchOfZeroAreMended)
{
    std::unique_ptr<QXTexture> texture = MakeStored(eSurface_DXT1, 4, 4, 3);
    for (int mip = 0; mip < 3; ++mip)
        Fill(*texture, mip, Pattern(8, static_cast<uint32_t>(mip)));
    Bytes stored = Write(*texture);
    const size_t at = StreamHeaderOffset(stored, 3);
    for (uint32_t i = 0; i < 3; ++i)
    {
        PatchU32(stored, at + 12 + 24 * i + 8, 0);
        PatchU32(stored, at + 12 + 24 * i + 20, 0);
    }
    LoadedTexture loaded(stored);
    ASSERT_EQ(loaded.mResult, eMetaOp_Succeed);
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(loaded.mpTexture->mRegionHeaders[i].mMipCount, 1);
        EXPECT_EQ(loaded.mpTexture->mRegionHeaders[i].mSlicePitch, 8);
    }
}

TEST_F(TextureResourceTest, BadStoredRegionsAreRefusedAndNothingIsKept)
{
    std::unique_ptr<QXTexture> texture = MakeStored(eSurface_DXT1, 4, 4, 3);
    for (int mip = 0; mip < 3; ++mip)
        Fill(*texture, mip, Pattern(8, static_cast<uint32_t>(mip)));
    const Bytes good = Write(*texture);
    const size_t at = StreamHeaderOffset(good, 3);
    struct Case
    {
        const char* what;
        size_t offset;
        uint32_t value;
    };
    const Case cases[] = {
        {"a region count beyond the bytes left", at, 1000},
        {"a negative region count", at, 0xFFFFFFFF},
        {"an auxiliary count beyond the bytes left", at + 4, 50},
        {"pixel data beyond the asynchronous section", at + 8, 25},
        {"a region shorter than its rows", at + 12 + 12, 4},
        {"a face the texture does not have", at + 12 + 24, 1},
        {"a mip beyond the chain", at + 12 + 48 + 4, 3},
        {"a negative mip", at + 12 + 4, 0xFFFFFFFF},
        {"regions beyond the pixel data", at + 12 + 48 + 12, 4000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Bytes bad = good;
        PatchU32(bad, c.offset, c.value);
        LoadedTexture loaded(bad);
        EXPECT_EQ(loaded.mResult, QXTexture::kSerializeError);
        EXPECT_EQ(loaded.mpTexture->mRegionHeaders.GetSize(), 0);
        EXPECT_FALSE(loaded.mpTexture->HasStreamData());
        EXPECT_EQ(loaded.mpTexture->mAuxDataCount, 0);
        loaded.mpTexture->MakeFullyResident();
        EXPECT_FALSE(loaded.mpTexture->HasD3DTexture());
    }
    LoadedTexture intact(good);
    EXPECT_EQ(intact.mResult, eMetaOp_Succeed);

    // A stored depth of 8 on a 2D texture: a lock of mip 0 counts 8 slices, which its 8 bytes of
    // region do not hold.
    const uint8_t sizes[] = {3, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    const auto found = std::search(good.begin(), good.end(), std::begin(sizes), std::end(sizes));
    ASSERT_NE(found, good.end()) << "mip count, width, height, depth and array size";
    Bytes deep = good;
    PatchU32(deep, static_cast<size_t>(found - good.begin()) + 12, 8);
    LoadedTexture refused(deep);
    EXPECT_EQ(refused.mResult, QXTexture::kSerializeError);
    EXPECT_FALSE(refused.mpTexture->HasStreamData());
}

TEST_F(TextureResourceTest, AuxiliaryRecordsAreKeptInFileOrder)
{
    std::unique_ptr<QXTexture> texture = MakeStored(eSurface_L8, 4, 1, 1);
    Fill(*texture, 0, Pattern(4, 1));
    const char* names[] = {"first", "second"};
    for (int i = 0; i < 2; ++i)
    {
        auto* record = new QXTexture::AuxiliaryData();
        record->mType = Symbol(names[i]);
        const std::vector<uint8_t> bytes = Pattern(static_cast<size_t>(5 + i), static_cast<uint32_t>(i + 9));
        ASSERT_TRUE(record->mData.Assign(static_cast<uint32_t>(bytes.size()), bytes.data(), 8));
        record->mpPrev = texture->mpAuxDataTail;
        (texture->mpAuxDataTail ? texture->mpAuxDataTail->mpNext : texture->mpAuxDataHead) = record;
        texture->mpAuxDataTail = record;
        ++texture->mAuxDataCount;
    }
    const Bytes stored = Write(*texture);
    LoadedTexture loaded(stored);
    ASSERT_EQ(loaded.mResult, eMetaOp_Succeed);
    ASSERT_EQ(loaded.mpTexture->mAuxDataCount, 2);
    const QXTexture::AuxiliaryData* record = loaded.mpTexture->mpAuxDataHead;
    for (int i = 0; i < 2; ++i, record = record->mpNext)
    {
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->mType, Symbol(names[i]));
        const std::vector<uint8_t> bytes = Pattern(static_cast<size_t>(5 + i), static_cast<uint32_t>(i + 9));
        ASSERT_EQ(record->mData.mDataSize, bytes.size());
        EXPECT_EQ(std::memcmp(record->mData.mpData, bytes.data(), bytes.size()), 0);
    }
    EXPECT_EQ(record, nullptr);
    ClearTextureAuxiliaryData(*loaded.mpTexture);
    EXPECT_EQ(loaded.mpTexture->mpAuxDataHead, nullptr);
}

TEST_F(TextureResourceTest, ToonGradientBandsAndCutOff)
{
    struct Case
    {
        int32_t bands;
        std::vector<std::pair<int, uint8_t>> texels; // texel index, red byte
        float cutoff;
    };
    const Case cases[] = {
        {4, {{0, 0}, {15, 0}, {16, 85}, {31, 85}, {32, 170}, {47, 170}, {48, 255}, {63, 255}}, 0.25390625f},
        // Bands of 22 texels: 22, 22 and the last 20.
        {3, {{21, 0}, {22, 127}, {43, 127}, {44, 255}, {63, 255}}, 1.0f / 3.0f + 0.00390625f},
        // No band count still makes one band of the first colour.
        {0, {{0, 0}, {63, 0}}, 1.00390625f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bands);
        QXTexture texture;
        texture.CreateToonGradient(Color(0, 0, 0, 1), Color(1, 1, 1, 1), c.bands);
        EXPECT_EQ(texture.mWidth, 64u);
        EXPECT_EQ(texture.mType, eTxToonLookup);
        EXPECT_EQ(texture.mAlphaMode, eTxNoAlpha);
        EXPECT_EQ(texture.mColorMode, eTxColorFull);
        EXPECT_EQ(texture.mToonGradientCutoff, c.cutoff);
        const std::vector<uint8_t> device = DeviceBytes(texture, 0);
        ASSERT_EQ(device.size(), 256u);
        for (const auto& [index, red] : c.texels)
        {
            EXPECT_EQ(device[index * 4], red) << "texel " << index;
            EXPECT_EQ(device[index * 4 + 3], 255) << "texel " << index;
        }
    }
}

TEST_F(TextureResourceTest, SolidColourIsPackedClampedAndTruncated)
{
    QXTexture texture;
    texture.CreateSolidColor(Color(1.5f, -0.2f, 0.5f, 1.0f));
    EXPECT_EQ(DeviceBytes(texture, 0), (std::vector<uint8_t>{0xFF, 0x00, 0x7F, 0xFF}));
    EXPECT_EQ(texture.mAlphaMode, eTxNoAlpha);
    EXPECT_EQ(texture.mColorMode, eTxColorFull);
    EXPECT_EQ(texture.mNumSurfacesLoaded, 1u);
}

TEST_F(TextureResourceTest, CopyingLuminanceToAlphaKeepsTheBytes)
{
    std::unique_ptr<QXTexture> source = MakeStored(eSurface_L8, 8, 4, 2);
    source->mName = "mask";
    source->mAlphaMode = eTxAlphaBlend;
    const std::vector<uint8_t> mip0 = Pattern(32, 3);
    const std::vector<uint8_t> mip1 = Pattern(8, 4);
    Fill(*source, 0, mip0);
    Fill(*source, 1, mip1);
    QXTexture copy;
    copy.CopySurfacesFrom(*source, eSurface_A8, UINT32_MAX);
    EXPECT_EQ(copy.mSurfaceFormat, eSurface_A8);
    EXPECT_EQ(copy.mNumMipLevels, 2u);
    EXPECT_EQ(DeviceBytes(copy, 0), mip0);
    EXPECT_EQ(DeviceBytes(copy, 1), mip1);
    EXPECT_EQ(std::string(copy.mName.c_str()), "mask");
    EXPECT_EQ(copy.mAlphaMode, eTxAlphaBlend);

    // Converting in place swaps the converted device texture in.
    ASSERT_TRUE(source->ConvertFormat(eSurface_A8));
    EXPECT_EQ(source->mSurfaceFormat, eSurface_A8);
    EXPECT_EQ(DeviceBytes(*source, 0), mip0);
}

TEST_F(TextureResourceTest, CreationAndRelease)
{
    QXTexture texture;
    QXTextureCreateParams params;
    params.mSurfaceFormat = eSurface_RGBA8;
    params.mWidth = 0;
    params.mHeight = 4;
    EXPECT_FALSE(texture.Create(params));
    params.mWidth = 16;
    params.mHeight = 16;
    params.mNumMipLevels = 9; // more than the chain has
    ASSERT_TRUE(texture.Create(params));
    EXPECT_EQ(texture.mNumMipLevels, 5u);
    EXPECT_EQ(texture.mNumSurfacesLoaded, 5u);
    EXPECT_EQ(texture.mNumMipLevelsAllocated, 5u);
    EXPECT_TRUE(texture.IsFullyResident());

    QXTexture target;
    ASSERT_TRUE(target.CreateRenderTarget(64, 32, eSurface_DepthStencil32, false));
    EXPECT_EQ(target.mResourceUsage, eResourceUsage_RenderTarget);
    EXPECT_EQ(target.mNumMipLevels, 1u);

    // A lock is held once at a time; a second lock answers null.
    QXTextureLockParams request;
    request.mUpload = true;
    QXTextureLockedRegion first;
    QXTextureLockedRegion second;
    EXPECT_NE(texture.Lock(first, request), nullptr);
    EXPECT_EQ(texture.Lock(second, request), nullptr);
    texture.Unlock(first);
    EXPECT_FALSE(texture.IsLocked());

    texture.ReleaseAll();
    EXPECT_FALSE(texture.HasD3DTexture());
    EXPECT_TRUE(texture.IsEmpty());
    EXPECT_EQ(texture.mSurfaceFormat, eSurface_Unknown);
    EXPECT_EQ(texture.mType, eTxUnknown);
}

TEST(TextureTypesTest, NamesCategoriesAndColourTypes)
{
    struct Case
    {
        int32_t type;
        const char* name;
        uint32_t category;
        bool color;
    };
    const Case cases[] = {
        {0, "Unknown", 10, false},
        {3, "NormalMap", 4, false},
        {5, "UNUSED1", 10, false},
        {8, "DetailMap", 6, true},
        {11, "SharpDetailMap", 6, false},
        {12, "EnvMap", 10, true},
        {14, "ToonLookupMap", 10, true},
        {15, "DiffuseColorMap", 3, true},
        {18, "EmissiveMap", 10, true},
        {19, "ParticleProperties", 9, false},
        {20, "BrushNormalMap", 4, false},
        {24, "AmbientOcclusionMap", 7, false},
        {35, "PrefilteredEnvCubeMapHDRScaled", 10, false},
        {36, "InvalidMap", 10, false},
        {-1, "InvalidMap", 10, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        EXPECT_STREQ(GetTextureTypeName(c.type), c.name);
        EXPECT_EQ(GetTextureTypeMemoryCategory(c.type), c.category);
        EXPECT_EQ(IsColorTextureType(c.type), c.color);
    }
    uint8_t packed[4];
    PackColorRGBA8(Color(1.5f, -0.2f, 0.5f, 1.0f), packed);
    EXPECT_EQ(packed[0], 255);
    EXPECT_EQ(packed[1], 0);
    EXPECT_EQ(packed[2], 127);
    EXPECT_EQ(packed[3], 255);
}

TEST(TextureDescriptionTest, StoredMembersFlagsAndOperations)
{
    MetaClassDescription* d = GetMetaClassDescription<QXTexture>();
    EXPECT_STREQ(d->mpExt, "d3dtx");
    EXPECT_EQ(d->mFlags & 0x200000u, 0x200000u);
    std::vector<std::string> names;
    std::vector<std::string> notStored;
    for (MetaMemberDescription* m = d->mpFirstMember; m != nullptr; m = m->mpNextMember)
    {
        names.emplace_back(m->mpName);
        if (m->mFlags & MetaMemberDescription::eFlag_NotSerialised)
            notStored.emplace_back(m->mpName);
    }
    ASSERT_EQ(names.size(), 32u);
    EXPECT_EQ(names[0], "mVersion");
    EXPECT_EQ(names[12], "mSurfaceFormat");
    EXPECT_EQ(names[31], "mToonRegions");
    EXPECT_EQ(notStored, (std::vector<std::string>{"mNumMipLevelsAllocated", "mNumSurfacesRequested",
                                                   "mNumSurfacesRequired", "mNumSurfacesLoaded"}));
    for (int32_t id : {3, 11, 13, 22, 72, 74, 75, 76, 77})
        EXPECT_NE(d->GetOperation(id), nullptr) << id;
    EXPECT_EQ(d->mpVTable->mpCopyConstruct, nullptr);
    float length = 0.0f;
    EXPECT_EQ(PerformMetaOperation(nullptr, d, nullptr, eMetaOpId_GetLength, nullptr, &length), eMetaOp_Succeed);
    EXPECT_EQ(length, -1.0f);
}

} // namespace
