// The mesh resource and its mesh data: the descriptions of the mesh, mesh data and texture types,
// the d3dmesh file (written by the engine's writer and read back, version rules, the legacy
// block, the sparse texture indices, the texture coordinate transforms), the malformed files the
// reader refuses, the vertex buffers made on the device from the file's bytes, level-of-detail
// selection, batch features and the shared mesh property set.

#include "render/TextureFixture.h"

#include "core/object/FunctionBase.h"
#include "frames/FrameTestSupport.h"
#include "properties/PropertySet.h"
#include "render/D3DMesh.h"
#include "render/QXMeshData.h"
#include "render/QXTexture.h"
#include "render/materials/GFXPlatformFormat.h"
#include "resources/HandleTypeSupport.h"
#include "resources/ObjCacheMgr.h"
#include "support/RecordDescriptionChecks.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
using Desc = GFXPlatformVertexAttributeDesc;

template <class T>
MetaClassDescription* Type()
{
    return GetMetaClassDescription<T>();
}

// The operation ids of a description in registration order (the list runs from the last).
std::vector<int32_t> OperationIds(MetaClassDescription* d)
{
    std::vector<int32_t> ids;
    for (const MetaOperationDescription* op = d->mMetaOperationsList; op != nullptr; op = op->mpNext)
        ids.insert(ids.begin(), op->id);
    return ids;
}

struct TypeRow
{
    RecordExpectation mRecord;
    uint32_t mClassFlags;
    std::vector<int32_t> mOperations;
};

TEST(MeshDescriptionTest, MeshMeshDataAndTextureListTheirMembersFlagsAndOperations)
{
    RegisterRenderContainers();
    constexpr uint32_t kEnum = MetaMemberDescription::eFlag_Enum;
    constexpr uint32_t kNotStored = MetaMemberDescription::eFlag_NotSerialised;
    const TypeRow rows[] = {
        {{&Type<D3DMesh>,
          "D3DMesh",
          "d3dmesh",
          {{"mName", &Type<String>, 0},
           {"mVersion", &Type<int32_t>, 0},
           {"mMeshData", &Type<QXMeshData>, kNotStored},
           {"mInternalResources", &Type<DCArray<HandleBase>>, kNotStored},
           {"mToolProps", &Type<ToolProps>, MetaMemberDescription::eFlag_Flag20},
           {"mLightmapUVGenerationType", &Type<int32_t>, kEnum},
           {"mLightmapTexelAreaPerSurfaceArea", &Type<float>, 0},
           {"mLightmapGlobalScale", &Type<float>, 0},
           {"mLightmapTexCoordVersion", &Type<int32_t>, 0},
           {"mLightmapTextureWidth", &Type<uint32_t>, 0},
           {"mLightmapTextureHeight", &Type<uint32_t>, 0}}},
         MetaClassDescription::eFlag_RenderResource,
         {72, 74, 75, 54, 77}},
        {{&Type<QXMeshData>,
          "QXMeshData",
          nullptr,
          {{"mLODs", &Type<DCArray<QXMeshLOD>>, 0},
           {"mTextures", &Type<DCArray<QXMeshTexture>>, 0},
           {"mMaterials", &Type<DCArray<QXMeshMaterial>>, 0},
           {"mMaterialOverrides", &Type<DCArray<QXMeshMaterialOverride>>, 0},
           {"mBonePalettes", &Type<DCArray<DCArray<QXMeshBonePaletteEntry>>>, 0},
           {"mLocalTransformPalettes", &Type<DCArray<DCArray<QXMeshLocalTransformEntry>>>, 0},
           {"mMaterialRequirements", &Type<QXMaterialRequirements>, 0},
           {"mVertexStreams", &Type<BitSetBase<1>>, 0},
           {"mBoundingBox", &Type<BoundingBox>, 0},
           {"mBoundingSphere", &Type<Sphere>, 0},
           {"mEndianType", &Type<int32_t>, kEnum},
           {"mLightmapTexelAreaPerSurfaceArea", &Type<float>, 0},
           {"mPropertyKeyBase", &Type<Symbol>, 0},
           {"mVertexCount", &Type<uint32_t>, 0},
           {"mFlags", &Type<Flags>, 0}}},
         0u,
         {74, 75}},
        {{&Type<QXTexture>,
          "QXTexture",
          "d3dtx",
          {{"mVersion", &Type<int32_t>, 0},
           {"mSamplerState", &Type<QXSamplerStateBlock>, 0},
           {"mPlatform", &Type<EnumPlatformType>, 0},
           {"mName", &Type<String>, 0},
           {"mImportName", &Type<String>, 0},
           {"mImportScale", &Type<float>, 0},
           {"mToolProps", &Type<ToolProps>, 0},
           {"mNumMipLevels", &Type<uint32_t>, 0},
           {"mWidth", &Type<uint32_t>, 0},
           {"mHeight", &Type<uint32_t>, 0},
           {"mDepth", &Type<uint32_t>, 0},
           {"mArraySize", &Type<uint32_t>, 0},
           {"mSurfaceFormat", &Type<int32_t>, kEnum},
           {"mTextureLayout", &Type<int32_t>, kEnum},
           {"mSurfaceGamma", &Type<int32_t>, kEnum},
           {"mSurfaceMultisample", &Type<int32_t>, kEnum},
           {"mResourceUsage", &Type<int32_t>, kEnum},
           {"mType", &Type<int32_t>, kEnum},
           {"mSwizzle", &Type<RenderSwizzleParams>, 0},
           {"mSpecularGlossExponent", &Type<float>, 0},
           {"mHDRLightmapScale", &Type<float>, 0},
           {"mToonGradientCutoff", &Type<float>, 0},
           {"mAlphaMode", &Type<int32_t>, kEnum},
           {"mColorMode", &Type<int32_t>, kEnum},
           {"mUVOffset", &Type<Vector2>, 0},
           {"mUVScale", &Type<Vector2>, 0},
           {"mNumMipLevelsAllocated", &Type<uint32_t>, kNotStored},
           {"mNumSurfacesRequested", &Type<uint32_t>, kNotStored},
           {"mNumSurfacesRequired", &Type<uint32_t>, kNotStored},
           {"mNumSurfacesLoaded", &Type<uint32_t>, kNotStored},
           {"mArrayFrameNames", &Type<DCArray<Symbol>>, 0},
           {"mToonRegions", &Type<DCArray<QXToonGradientRegion>>, 0}}},
         MetaClassDescription::eFlag_RenderResource,
         {22, 11, 3, 72, 13, 74, 75, 76, 77}},
    };
    for (const TypeRow& row : rows)
    {
        ExpectRecordDescription(row.mRecord);
        MetaClassDescription* d = row.mRecord.mpGetter();
        EXPECT_EQ(d->mFlags & 0xFFFFFFu & ~0x400u, row.mClassFlags) << row.mRecord.mpName;
        EXPECT_EQ(OperationIds(d), row.mOperations) << row.mRecord.mpName;
        EXPECT_NE(d->mpVTable, nullptr) << row.mRecord.mpName;
        EXPECT_NE(d->mpVTable->mpNew, nullptr) << row.mRecord.mpName;
    }
    // The mesh records keep their own operations: the batch none, the level and the material the
    // defaults under their own entries, the texture indices their sparse form.
    EXPECT_EQ(OperationIds(Type<QXMeshBatch>()), std::vector<int32_t>{});
    EXPECT_EQ(OperationIds(Type<QXMeshLOD>()), (std::vector<int32_t>{74, 75}));
    EXPECT_EQ(OperationIds(Type<QXMeshMaterial>()), std::vector<int32_t>{74});
    EXPECT_EQ(OperationIds(Type<QXMeshTextureIndices>()), std::vector<int32_t>{74});
    EXPECT_EQ(OperationIds(Type<QXMeshBonePaletteEntry>()), std::vector<int32_t>{});
}

TEST(MeshDataTest, SelectLODPicksTheFirstLevelWhoseNextLevelIsSmaller)
{
    QXMeshData data;
    for (float size : {0.0f, 400.0f, 100.0f})
        data.mLODs.AddDefault()->mPixelSize = size;
    const struct
    {
        float mPixels;
        int32_t mLOD;
    } cases[] = {{500.0f, 0}, {400.0f, 1}, {150.0f, 1}, {50.0f, 2}, {100.0f, 2}, {NAN, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(data.SelectLOD(c.mPixels), c.mLOD) << c.mPixels;
    QXMeshData one;
    EXPECT_EQ(one.SelectLOD(10.0f), 0) << "no level";
    one.mLODs.AddDefault()->mPixelSize = 50.0f;
    EXPECT_EQ(one.SelectLOD(10.0f), 0) << "one level";
}

TEST(MeshDataTest, BatchFeatureBitsFollowTexturesUsageAndComputeSkinning)
{
    const struct
    {
        int32_t mTexture0;
        int32_t mTexture1;
        uint32_t mUsage;
        uint32_t mMeshFlags;
        uint32_t mBits;
    } cases[] = {
        {-1, -1, 0, 0, 0x0}, {0, -1, 0, 0, 0x10}, {0, 3, 0, 0, 0x30},     {-1, 3, 0, 0, 0x0},     {-1, -1, 1, 0, 0x2},
        {-1, -1, 3, 0, 0x6}, {-1, -1, 2, 0, 0x0}, {-1, -1, 1, 0x20, 0xA}, {-1, -1, 0, 0x20, 0x0}, {2, 2, 3, 0x30, 0x3E},
    };
    for (const auto& c : cases)
    {
        QXMeshData data;
        data.mFlags.mFlags = c.mMeshFlags;
        QXMeshBatch batch;
        batch.mTextureIndices.mIndex[0] = c.mTexture0;
        batch.mTextureIndices.mIndex[1] = c.mTexture1;
        batch.mBatchUsage.mFlags = c.mUsage;
        uint32_t bits = 0x100; // ORed in: what the caller had stays
        data.GetBatchFeatureBits(bits, batch);
        EXPECT_EQ(bits, 0x100 | c.mBits) << c.mTexture0 << " " << c.mTexture1 << " " << c.mUsage << " " << c.mMeshFlags;
    }
}

TEST(MeshDataTest, ProjectedSizeAndPropertyKeys)
{
    ProjectedSizeParams params;
    params.Init(10.0f, 2.0f * std::atan(1.0f), 720.0f); // a half field of view of 45 degrees
    EXPECT_EQ(params.GetPixelSize(9.99f), 720.0f) << "a radius of 0.999 of the distance fills the view";
    EXPECT_EQ(params.GetPixelSize(50.0f), 720.0f);
    EXPECT_NEAR(params.GetPixelSize(6.0f), 0.75f * 720.0f, 0.01f) << "tan(asin(0.6)) = 0.75";
    EXPECT_EQ(params.GetPixelSize(-3.0f), 0.0f) << "clamped below at 0";
    ProjectedSizeParams near;
    near.Init(0.0f, 1.0f, 100.0f);
    EXPECT_EQ(near.GetPixelSize(0.001f), 100.0f) << "the distance is held off 0";

    EXPECT_EQ(MakeMeshPropertyKey(Symbol("rock"), "Visible"), Symbol("rock - Visible"));
    EXPECT_EQ(MakeMeshPropertyKey(Symbol(), "Visible"), Symbol(" - Visible"));
}

TEST(MeshDataTest, MaterialQueries)
{
    QXMeshData data;
    data.mMaterials.AddDefault();
    data.mMaterials.AddDefault();
    QXMeshLOD* lod = data.mLODs.AddDefault();
    lod->mBatches[0].AddDefault()->mMaterialIndex = 1;
    lod->mBatches[1].AddDefault()->mMaterialIndex = 0;
    EXPECT_TRUE(data.ValidateMaterialIndices());
    lod->mBatches[1][0].mMaterialIndex = 2;
    EXPECT_FALSE(data.ValidateMaterialIndices());
    lod->mBatches[1][0].mMaterialIndex = -1;
    EXPECT_FALSE(data.ValidateMaterialIndices()) << "a batch without a material does not validate";

    EXPECT_FALSE(data.HasMaterialOverride(1, HandleBase()));
    data.mMaterialOverrides.AddDefault()->mMaterialIndex = 1;
    EXPECT_TRUE(data.HasMaterialOverride(1, HandleBase()));
    EXPECT_FALSE(data.HasMaterialOverride(0, HandleBase()));
}

// ---- the stored form -------------------------------------------------------------------------

Bytes WriteTextureIndices(QXMeshTextureIndices indices)
{
    return WriteStreamWith([&](MetaStream& stream) {
        return PerformMetaOperation(&indices, Type<QXMeshTextureIndices>(), nullptr, eMetaOpId_Serialize, nullptr,
                                    &stream);
    });
}

QXMeshTextureIndices ReadTextureIndices(const Bytes& section, int32_t* pResult)
{
    QXMeshTextureIndices indices;
    *pResult = ReadStreamWith(MakeStream(section), [&](MetaStream& stream) {
        return PerformMetaOperation(&indices, Type<QXMeshTextureIndices>(), nullptr, eMetaOpId_Serialize, nullptr,
                                    &stream);
    });
    return indices;
}

TEST(MeshStoredFormTest, TextureIndicesAreStoredAsSlotPairsEndedByMinusOne)
{
    QXMeshTextureIndices only1;
    only1.mIndex[1] = 7;
    EXPECT_EQ(DefaultSection(WriteTextureIndices(only1)),
              (Bytes{0x01, 0, 0, 0, 0x07, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
    QXMeshTextureIndices none;
    EXPECT_EQ(DefaultSection(WriteTextureIndices(none)), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));

    const struct
    {
        const char* mWhat;
        Bytes mSection;
        int32_t mResult;
        int32_t mIndex0;
        int32_t mIndex1;
    } cases[] = {
        {"slot 1 only", ByteWriter().U32(1).U32(7).U32(0xFFFFFFFF).mBytes, 1, -1, 7},
        {"both slots", ByteWriter().U32(0).U32(3).U32(1).U32(4).U32(0xFFFFFFFF).mBytes, 1, 3, 4},
        {"slot 2 read and dropped", ByteWriter().U32(2).U32(9).U32(0).U32(5).U32(0xFFFFFFFF).mBytes, 1, 5, -1},
        {"no terminator", ByteWriter().U32(0).U32(5).mBytes, 0, 5, -1},
    };
    for (const auto& c : cases)
    {
        int32_t result = -1;
        const QXMeshTextureIndices read = ReadTextureIndices(c.mSection, &result);
        EXPECT_EQ(result, c.mResult) << c.mWhat;
        EXPECT_EQ(read.mIndex[0], c.mIndex0) << c.mWhat;
        EXPECT_EQ(read.mIndex[1], c.mIndex1) << c.mWhat;
    }
}

class MeshFileThreadedTest : public TextureFixture
{
protected:
    // A mesh of one level with two batches, two textures' records, one material, a bone palette,
    // a local transform palette and one vertex state holding a 3-vertex buffer and a 3-index buffer
    // with CPU data.
    static void FillMesh(D3DMesh& mesh)
    {
        mesh.mName = "rock";
        mesh.mLightmapGlobalScale = 2.5f;
        mesh.mLightmapTextureWidth = 64;
        QXMeshData& data = mesh.mMeshData;
        data.mPropertyKeyBase = Symbol("rock");
        data.mVertexCount = 3;
        data.mFlags.mFlags = 0x20;
        data.mVertexStreams.Set(0);
        data.mVertexStreams.Set(20);
        data.mBoundingSphere.mRadius = 4.0f;
        QXMeshLOD* lod = data.mLODs.AddDefault();
        lod->mPixelSize = 0.0f;
        lod->mNumBatches = 2;
        lod->mBones.Push(Symbol("root"));
        QXMeshBatch* first = lod->mBatches[0].AddDefault();
        first->mMaterialIndex = 0;
        first->mNumPrimitives = 1;
        first->mTextureIndices.mIndex[1] = 7;
        QXMeshBatch* second = lod->mBatches[1].AddDefault();
        second->mMaterialIndex = -1;
        second->mTextureIndices.mIndex[0] = 1;
        second->mStartIndex = 3;
        data.mTextures.AddDefault()->mNameSymbol = Symbol("diffuse");
        QXMeshMaterial* material = data.mMaterials.AddDefault();
        material->mBaseMaterialName = Symbol("stone");
        data.mBonePalettes.AddDefault()->AddDefault()->mBoneName = Symbol("root");
        data.mLocalTransformPalettes.AddDefault()->AddDefault()->mCameraFacingType = 2;

        Ptr<QXGFXVertexState> state(new QXGFXVertexState);
        const Desc descs[] = {{eGFXPlatformFormat_F32x3, eGFXPlatformAttribute_Position, 0},
                              {eGFXPlatformFormat_UN8x4, eGFXPlatformAttribute_Color, 0}};
        QXGFXBuffer* vertices = state->AddVertexBuffer(3, descs, 2, 0, false);
        QXGFXBuffer* indices = CreateIndexBuffer(3, eGFXPlatformFormat_U16, 0);
        ASSERT_NE(vertices, nullptr);
        ASSERT_NE(indices, nullptr);
        state->FindBuffer(indices);
        ASSERT_NE(vertices->AllocateCPUData(), nullptr);
        ASSERT_NE(indices->AllocateCPUData(), nullptr);
        const std::vector<uint8_t> vertexBytes = Pattern(3 * vertices->mStride, 11);
        std::memcpy(vertices->GetCPUData(), vertexBytes.data(), vertexBytes.size());
        const uint16_t triangle[3] = {0, 2, 1};
        std::memcpy(indices->GetCPUData(), triangle, sizeof(triangle));
        data.mVertexStates.Push(state);
    }

    // The buffers read their element blocks from the source on the job workers: it stays until
    // they are made.
    static std::unique_ptr<D3DMesh> Read(const Bytes& bytes, int32_t* pResult)
    {
        auto mesh = std::make_unique<D3DMesh>();
        ByteSource source(bytes);
        MetaStream stream;
        *pResult = stream.Attach(source.mStream, eMetaStreamMode_Read, MetaStreamParams())
                       ? MetaSerializeObject(&stream, mesh.get(), Type<D3DMesh>())
                       : -1;
        mesh->mMeshData.WaitForVertexStates();
        return mesh;
    }

    static bool Contains(const Bytes& haystack, const std::vector<uint8_t>& needle)
    {
        return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
    }

    // A file by hand: the mesh's members as they are (its version too), no embedded resources
    // section when `internal` is false, the legacy word, an optional legacy block, and the mesh data
    // block: the data's members, then `tail`.
    static Bytes HandMade(D3DMesh& mesh, bool internal, uint32_t legacy, const std::function<void(MetaStream&)>& tail)
    {
        return WriteStreamWith([&](MetaStream& stream) {
            MetaOperation_SerializeDefault(&mesh, Type<D3DMesh>(), nullptr, &stream);
            if (internal)
            {
                int32_t none = 0;
                stream.SerializeInt32(&none);
            }
            stream.SerializeUInt32(&legacy);
            if (legacy != 0)
            {
                stream.BeginBlock();
                uint32_t junk[3] = {0xDEADBEEF, 1, 2};
                stream.SerializeBytes(junk, sizeof(junk));
                stream.EndBlock();
            }
            stream.BeginBlock();
            MetaOperation_SerializeDefault(&mesh.mMeshData, Type<QXMeshData>(), nullptr, &stream);
            tail(stream);
            stream.EndBlock();
            return 1;
        });
    }

    // The tail of a mesh data block: no transforms, then the vertex state part as given.
    static std::function<void(MetaStream&)> States(std::vector<uint32_t> words)
    {
        return [words](MetaStream& stream) {
            uint32_t transforms = 0;
            stream.SerializeUInt32(&transforms);
            for (uint32_t word : words)
                stream.SerializeUInt32(&word);
        };
    }
};

TEST_F(MeshFileThreadedTest, WrittenMeshReadsBackWithItsBuffersMadeFromTheFilesBytes)
{
    D3DMesh mesh;
    FillMesh(mesh);
    mesh.mMeshData.mTexCoordTransforms[2].mOffset.y = 0.5f; // differs only in the offset's second part
    int32_t written = -1;
    const Bytes bytes = WriteObject(mesh, &written);
    ASSERT_EQ(written, eMetaOp_Succeed);
    EXPECT_EQ(mesh.mVersion, 37);

    QXGFXVertexState& source = *mesh.mMeshData.mVertexStates[0];
    const auto cpuBytes = [](QXGFXBuffer* buffer) {
        const uint8_t* data = static_cast<const uint8_t*>(buffer->GetCPUData());
        return std::vector<uint8_t>(data, data + buffer->mCount * buffer->mStride);
    };
    const std::vector<uint8_t> vertexBytes = cpuBytes(source.mpVertexBuffer[0]);
    const std::vector<uint8_t> indexBytes = cpuBytes(source.mpIndexBuffer[0]);
    EXPECT_TRUE(Contains(bytes, vertexBytes));
    EXPECT_TRUE(Contains(bytes, indexBytes));

    int32_t result = -1;
    std::unique_ptr<D3DMesh> read = Read(bytes, &result);
    ASSERT_EQ(result, eMetaOp_Succeed);
    EXPECT_EQ(read->mVersion, 37);
    EXPECT_EQ(std::string(read->mName.c_str()), "rock");
    EXPECT_EQ(read->mLightmapGlobalScale, 2.5f);
    EXPECT_EQ(read->mLightmapTextureWidth, 64u);
    const QXMeshData& data = read->mMeshData;
    EXPECT_EQ(data.mPropertyKeyBase, Symbol("rock"));
    EXPECT_EQ(data.mVertexCount, 3u);
    EXPECT_EQ(data.mFlags.mFlags, 0x20u);
    EXPECT_EQ(data.mVertexStreams.mWords[0], 0x00100001u);
    EXPECT_EQ(data.mBoundingSphere.mRadius, 4.0f);
    ASSERT_EQ(data.mLODs.GetSize(), 1);
    const QXMeshLOD& lod = data.mLODs[0];
    ASSERT_EQ(lod.mBatches[0].GetSize(), 1);
    ASSERT_EQ(lod.mBatches[1].GetSize(), 1);
    EXPECT_EQ(lod.mBatches[0][0].mTextureIndices.mIndex[0], -1);
    EXPECT_EQ(lod.mBatches[0][0].mTextureIndices.mIndex[1], 7);
    EXPECT_EQ(lod.mBatches[1][0].mTextureIndices.mIndex[0], 1);
    EXPECT_EQ(lod.mBatches[1][0].mTextureIndices.mIndex[1], -1);
    EXPECT_EQ(lod.mBatches[1][0].mMaterialIndex, -1);
    EXPECT_EQ(lod.mBatches[1][0].mStartIndex, 3u);
    ASSERT_EQ(lod.mBones.GetSize(), 1);
    EXPECT_EQ(lod.mBones[0], Symbol("root"));
    ASSERT_EQ(data.mTextures.GetSize(), 1);
    EXPECT_EQ(data.mTextures[0].mNameSymbol, Symbol("diffuse"));
    ASSERT_EQ(data.mMaterials.GetSize(), 1);
    EXPECT_EQ(data.mMaterials[0].mBaseMaterialName, Symbol("stone"));
    ASSERT_EQ(data.mBonePalettes.GetSize(), 1);
    EXPECT_EQ(data.mBonePalettes[0][0].mBoneName, Symbol("root"));
    EXPECT_EQ(data.mLocalTransformPalettes[0][0].mCameraFacingType, 2);
    for (uint32_t slot = 0; slot < kMeshTexCoordTransformCount; ++slot)
        EXPECT_EQ(data.mTexCoordTransforms[slot].IsIdentity(), slot != 2) << slot;
    EXPECT_EQ(data.mTexCoordTransforms[2].mOffset.y, 0.5f);
    EXPECT_EQ(data.mpCPUSkinningData.Get(), nullptr);

    // The buffers on the device hold the file's bytes.
    ASSERT_EQ(data.mVertexStates.GetSize(), 1);
    const QXGFXVertexState& state = *data.mVertexStates[0];
    ASSERT_EQ(state.mVertexBufferCount, 1u);
    ASSERT_EQ(state.mIndexBufferCount, 1u);
    EXPECT_NE(state.mpPlatformLayout[0], nullptr);
    EXPECT_EQ(PlatformBytes(state.mpVertexBuffer[0]->GetPlatformBuffer()), vertexBytes);
    // The device pads the six index bytes to a whole word.
    const std::vector<uint8_t> deviceIndices = PlatformBytes(state.mpIndexBuffer[0]->GetPlatformBuffer());
    ASSERT_EQ(deviceIndices.size(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(deviceIndices.begin(), deviceIndices.begin() + 6), indexBytes);
    EXPECT_EQ(data.GetGPUMemorySize(), vertexBytes.size() + 8);
}

TEST_F(MeshFileThreadedTest, IdentityTransformsWriteACountOfZeroAndReadAsIdentity)
{
    QXMeshData data;
    data.mTexCoordTransforms[1].mScale.x = 3.0f;
    // Written after the members: the transforms part comes last but for the vertex state count.
    const auto tailOf = [](QXMeshData& d) {
        const Bytes bytes = WriteStreamWith([&](MetaStream& stream) { return d.Serialize(stream); });
        const Bytes section = DefaultSection(bytes);
        return Bytes(section.end() - 8 - (d.mTexCoordTransforms[1].IsIdentity() ? 0 : 20), section.end());
    };
    EXPECT_EQ(tailOf(data), (ByteWriter()
                                 .U32(1)
                                 .U32(1)
                                 .U32(0x40400000) // scale (3, 1)
                                 .U32(0x3F800000)
                                 .U32(0)
                                 .U32(0)
                                 .U32(0) // vertex states
                                 .mBytes));
    QXMeshData identity;
    EXPECT_EQ(tailOf(identity), (ByteWriter().U32(0).U32(0).mBytes));

    // Reading resets every slot first.
    QXMeshData read;
    read.mTexCoordTransforms[3].mScale.y = 9.0f;
    const Bytes written = WriteStreamWith([&](MetaStream& stream) { return identity.Serialize(stream); });
    ASSERT_EQ(ReadStreamWith(written, [&](MetaStream& stream) { return read.Serialize(stream); }), eMetaOp_Succeed);
    for (const QXMeshTexCoordTransform& transform : read.mTexCoordTransforms)
        EXPECT_TRUE(transform.IsIdentity());
}

TEST_F(MeshFileThreadedTest, VersionRulesAndTheLegacyBlock)
{
    const struct
    {
        const char* mWhat;
        int32_t mVersion;
        bool mInternal;
        uint32_t mLegacy;
        int32_t mResult;
    } cases[] = {
        {"version 18 is refused", 18, false, 0, 0},
        {"version 21 has no embedded resources", 21, false, 0, 1},
        {"version 22 has them", 22, true, 0, 1},
        {"a legacy block is skipped whole", 37, true, 1, 1},
    };
    for (const auto& c : cases)
    {
        D3DMesh mesh;
        mesh.mName = "old";
        mesh.mVersion = c.mVersion;
        mesh.mMeshData.mVertexCount = 1234;
        const Bytes bytes = HandMade(mesh, c.mInternal, c.mLegacy, States({0}));
        int32_t result = -1;
        std::unique_ptr<D3DMesh> read = Read(bytes, &result);
        EXPECT_EQ(result, c.mResult) << c.mWhat;
        if (c.mResult == eMetaOp_Succeed)
        {
            EXPECT_EQ(read->mVersion, c.mVersion) << c.mWhat;
            EXPECT_EQ(read->mMeshData.mVertexCount, 1234u) << c.mWhat;
            EXPECT_EQ(read->mInternalResources.GetSize(), 0) << c.mWhat;
        }
    }
}

TEST_F(MeshFileThreadedTest, MalformedMeshDataFailsWithCodeThree)
{
    // Counts, one attribute {kind, format, index, buffer, offset}, one buffer {usage, format, bind,
    // count, stride}.
    const auto state = [](std::vector<uint32_t> counts, std::vector<uint32_t> records) {
        std::vector<uint32_t> words{1};
        words.insert(words.end(), counts.begin(), counts.end());
        words.insert(words.end(), records.begin(), records.end());
        return words;
    };
    const std::vector<uint32_t> goodAttribute{6, 41, 0, 0, 0};
    const std::vector<uint32_t> goodBuffer{0, 0, 1, 4, 16};
    const auto join = [](std::vector<uint32_t> a, const std::vector<uint32_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const struct
    {
        const char* mWhat;
        std::function<void(MetaStream&)> mTail;
        int32_t mResult;
    } cases[] = {
        {"well formed", States(state({0, 0, 1, 1}, join(goodAttribute, goodBuffer))), 1},
        {"no vertex state", States({0}), 1},
        {"negative vertex state count", States({0xFFFFFFFF}), 3},
        {"5 index buffers", States(state({0, 5, 0, 0}, {})), 3},
        {"17 vertex buffers", States(state({0, 0, 17, 0}, {})), 3},
        {"33 attributes", States(state({0, 0, 0, 33}, {})), 3},
        {"attribute kind 7", States(state({0, 0, 0, 1}, {7, 1, 0, 0, 0})), 3},
        {"attribute kind -2", States(state({0, 0, 0, 1}, {0xFFFFFFFE, 1, 0, 0, 0})), 3},
        {"attribute format 42", States(state({0, 0, 0, 1}, {0, 42, 0, 0, 0})), 3},
        {"attribute format -1", States(state({0, 0, 0, 1}, {0, 0xFFFFFFFF, 0, 0, 0})), 3},
        {"buffer format 42", States(state({0, 0, 1, 0}, {0, 42, 1, 4, 16})), 3},
        {"buffer past 4 GiB", States(state({0, 0, 1, 0}, {0, 0, 1, 0x10000, 0x10001})), 3},
        {"transform slot 4",
         [](MetaStream& stream) {
             uint32_t words[] = {1, 4, 0, 0, 0, 0, 0};
             for (uint32_t& word : words)
                 stream.SerializeUInt32(&word);
         },
         3},
    };
    for (const auto& c : cases)
    {
        D3DMesh mesh;
        mesh.mVersion = 37;
        const Bytes bytes = HandMade(mesh, true, 0, c.mTail);
        int32_t result = -1;
        std::unique_ptr<D3DMesh> read = Read(bytes, &result);
        EXPECT_EQ(result, c.mResult) << c.mWhat;
    }

    // Batches naming a material the mesh does not have, and overrides likewise.
    const struct
    {
        const char* mWhat;
        int32_t mBatchMaterial;
        uint32_t mOverrideMaterial;
        int32_t mResult;
    } materials[] = {
        {"material 0 of 1", 0, 0, 1}, {"no material", -1, 0, 1},  {"material 1 of 1", 1, 0, 3},
        {"material -2", -2, 0, 3},    {"override of 1", 0, 1, 3},
    };
    for (const auto& c : materials)
    {
        D3DMesh mesh;
        mesh.mMeshData.mMaterials.AddDefault();
        mesh.mMeshData.mLODs.AddDefault()->mBatches[1].AddDefault()->mMaterialIndex = c.mBatchMaterial;
        mesh.mMeshData.mMaterialOverrides.AddDefault()->mMaterialIndex = c.mOverrideMaterial;
        int32_t written = -1;
        const Bytes bytes = WriteObject(mesh, &written);
        ASSERT_EQ(written, eMetaOp_Succeed) << c.mWhat;
        int32_t result = -1;
        std::unique_ptr<D3DMesh> read = Read(bytes, &result);
        EXPECT_EQ(result, c.mResult) << c.mWhat;
    }
}

TEST_F(MeshFileThreadedTest, CPUSkinningDataFollowsFlag0x10)
{
    D3DMesh mesh;
    mesh.mMeshData.mFlags.mFlags = eQXMeshFlag_CPUSkinning;
    mesh.mMeshData.mpCPUSkinningData = Ptr<QXMeshCPUSkinningData>(new QXMeshCPUSkinningData);
    QXMeshCPUSkinningData& skinning = *mesh.mMeshData.mpCPUSkinningData;
    QXMeshCPUSkinningEntry* entry = skinning.mEntries.AddDefault();
    entry->mNumVerts = 12;
    entry->mBoneCount = 2;
    entry->mBoneIndices[1] = 513;
    skinning.mVertexSize = 24;
    const uint8_t packed[5] = {1, 2, 3, 4, 5};
    ASSERT_TRUE(skinning.mData.Assign(sizeof(packed), packed, 8));

    int32_t written = -1;
    const Bytes bytes = WriteObject(mesh, &written);
    ASSERT_EQ(written, eMetaOp_Succeed);
    int32_t result = -1;
    std::unique_ptr<D3DMesh> read = Read(bytes, &result);
    ASSERT_EQ(result, eMetaOp_Succeed);
    const QXMeshCPUSkinningData* copy = read->mMeshData.mpCPUSkinningData.Get();
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->mEntries.GetSize(), 1);
    EXPECT_EQ(copy->mEntries[0].mNumVerts, 12u);
    EXPECT_EQ(copy->mEntries[0].mBoneIndices[1], 513);
    EXPECT_EQ(copy->mVertexSize, 24u);
    ASSERT_EQ(copy->mData.mDataSize, sizeof(packed));
    EXPECT_EQ(std::memcmp(copy->mData.mpData, packed, sizeof(packed)), 0);

    // A copy of the mesh data shares the record.
    QXMeshData shared = read->mMeshData;
    EXPECT_EQ(shared.mpCPUSkinningData.Get(), copy);
    EXPECT_EQ(copy->mRefCount.load(), 2);
}

TEST_F(MeshFileThreadedTest, MeshesOfOneNameShareTheirPropertySet)
{
    D3DMesh mesh;
    FillMesh(mesh);
    mesh.mName = "shared_rock";
    const Bytes bytes = WriteObject(mesh);
    int32_t first = -1;
    int32_t second = -1;
    std::unique_ptr<D3DMesh> a = Read(bytes, &first);
    std::unique_ptr<D3DMesh> b = Read(bytes, &second);
    ASSERT_EQ(first, eMetaOp_Succeed);
    ASSERT_EQ(second, eMetaOp_Succeed);
    HandleObjectInfo* record = a->mhMeshProperties.GetHandleObjectInfo();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(b->mhMeshProperties.GetHandleObjectInfo(), record);
    EXPECT_EQ(record->GetName(), Symbol("\"shared_rock\" Mesh Properties"));
    EXPECT_TRUE(record->IsLoaded());
    PropertySet* set = static_cast<PropertySet*>(record->GetObject());
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(set->mPropertyFlags.Test(0x10000));
    EXPECT_TRUE(set->ExistKey(Symbol("rock - Visible"), false));
    EXPECT_TRUE(set->ExistKey(Symbol("stone - Material Override"), false));
    EXPECT_TRUE(set->ExistKey(Symbol("stone - Render Resolution"), false));
    EXPECT_EQ(record->GetLockCount(), 2) << "each mesh holds a lock";
    b.reset();
    EXPECT_EQ(record->GetLockCount(), 1);
}

TEST_F(MeshFileThreadedTest, EmbeddedResourcesReadIntoTheCacheAndUnknownTypesAreSkipped)
{
    MetaClassDescription* setType = Type<PropertySet>();
    ObjCacheMgr* cache = ObjCacheMgr::Get();
    ASSERT_NE(cache, nullptr);
    Bytes bytes;
    {
        D3DMesh mesh;
        mesh.mName = "embedding";
        auto* embedded = static_cast<PropertySet*>(setType->New());
        ASSERT_NE(embedded, nullptr);
        embedded->SetKeyValue(Symbol("weight"), 7.5f);
        HandleBase handle = cache->AddObject(
            ResourceAddress(Symbol("mesh_embedded.prop"), ResourceAddress::eScheme_VHCache), embedded, setType);
        ASSERT_TRUE(handle.IsInTable());
        handle.GetHandleObjectInfo()->ModifyLockCount(1); // as a read mesh holds it
        mesh.mInternalResources.Push(handle);
        int32_t written = -1;
        bytes = WriteObject(mesh, &written);
        ASSERT_EQ(written, eMetaOp_Succeed);
    } // the writer's mesh deletes the resource's object
    int32_t result = -1;
    std::unique_ptr<D3DMesh> a = Read(bytes, &result);
    ASSERT_EQ(result, eMetaOp_Succeed);
    ASSERT_EQ(a->mInternalResources.GetSize(), 1);
    HandleObjectInfo* record = a->mInternalResources[0].GetHandleObjectInfo();
    EXPECT_EQ(record->GetName(), Symbol("mesh_embedded.prop"));
    EXPECT_EQ(record->GetType(), setType);
    auto* read = static_cast<PropertySet*>(record->GetObject());
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->GetKeyValue<float>(Symbol("weight")), nullptr);
    EXPECT_EQ(*read->GetKeyValue<float>(Symbol("weight")), 7.5f);

    // A second mesh of the same file shares the resource; the last one to go deletes it.
    std::unique_ptr<D3DMesh> b = Read(bytes, &result);
    ASSERT_EQ(result, eMetaOp_Succeed);
    ASSERT_EQ(b->mInternalResources.GetSize(), 1);
    EXPECT_EQ(b->mInternalResources[0].GetHandleObjectInfo(), record);
    EXPECT_EQ(record->GetLockCount(), 2);
    a.reset();
    EXPECT_EQ(record->GetObject(), read);
    b.reset();
    EXPECT_EQ(record->GetObject(), nullptr);

    // A resource of a type this engine does not know is passed over with its block.
    D3DMesh unknown;
    unknown.mVersion = 37;
    unknown.mMeshData.mVertexCount = 99;
    const Bytes skipped = WriteStreamWith([&](MetaStream& stream) {
        MetaOperation_SerializeDefault(&unknown, Type<D3DMesh>(), nullptr, &stream);
        int32_t count = 1;
        stream.SerializeInt32(&count);
        Symbol name("mystery.thing");
        uint64_t type = Symbol("NoSuchType").GetCRC();
        stream.SerializeSymbol(&name);
        stream.SerializeUInt64(&type);
        stream.BeginBlock();
        uint32_t junk[4] = {1, 2, 3, 4};
        stream.SerializeBytes(junk, sizeof(junk));
        stream.EndBlock();
        uint32_t legacy = 0;
        stream.SerializeUInt32(&legacy);
        stream.BeginBlock();
        unknown.mMeshData.Serialize(stream);
        stream.EndBlock();
        return 1;
    });
    std::unique_ptr<D3DMesh> c = Read(skipped, &result);
    EXPECT_EQ(result, eMetaOp_Succeed);
    EXPECT_EQ(c->mInternalResources.GetSize(), 0);
    EXPECT_EQ(c->mMeshData.mVertexCount, 99u);
}

// Notes each call's argument and its description.
struct UnloadRecorder : FunctionBase
{
    explicit UnloadRecorder(std::vector<std::pair<const void*, MetaClassDescription*>>* calls) : mpCalls(calls) {}
    bool Equals(const FunctionBase* other) const override { return other == this; }
    void Call(const void* arg, MetaClassDescription* type) override { mpCalls->emplace_back(arg, type); }
    std::vector<std::pair<const void*, MetaClassDescription*>>* mpCalls;
};

TEST_F(MeshFileThreadedTest, ReleasingTheDataCallsTheUnloadCallbacksAndEmptiesTheMesh)
{
    D3DMesh mesh;
    FillMesh(mesh);
    std::vector<std::pair<const void*, MetaClassDescription*>> calls;
    ASSERT_TRUE(mesh.mUnloadCallbacks.AddCallback(new UnloadRecorder(&calls)));
    mesh.ReleaseData();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, &mesh);
    EXPECT_EQ(calls[0].second, Type<D3DMesh>());
    EXPECT_TRUE(mesh.mUnloadCallbacks.IsEmpty());
    EXPECT_EQ(mesh.mMeshData.mLODs.GetSize(), 0);
    EXPECT_EQ(mesh.mMeshData.mVertexStates.GetSize(), 0);
    EXPECT_EQ(mesh.mMeshData.mPropertyKeyBase, Symbol());
    EXPECT_TRUE(mesh.mMeshData.mTexCoordTransforms[0].IsIdentity());
    mesh.ReleaseData();
    EXPECT_EQ(calls.size(), 1u) << "the callbacks are gone with the data";
}

} // namespace
