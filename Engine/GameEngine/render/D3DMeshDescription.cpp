// The descriptions of the mesh resource, its mesh data and the records inside it. Records are stored
// member by member in the order below; the mesh data and the embedded resources of a mesh are
// skipped by the member serialiser and written by the mesh's own operation.

#include "render/D3DMesh.h"

#include "containers/DCArray.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "properties/PropertySet.h"
#include "render/QXTexture.h"
#include "resources/DefaultResourceOperations.h"
#include "resources/HandleObjectInfo.h"
#include "resources/HandleTypeSupport.h"
#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"

#include <cstddef>

namespace
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

constexpr uint32_t kNotStored = MetaMemberDescription::eFlag_NotSerialised;
constexpr uint32_t kEnum = MetaMemberDescription::eFlag_Enum;

D3DMesh* MeshOf(void* pObj)
{
    return static_cast<D3DMesh*>(pObj);
}

MetaStream* StreamOf(void* pUserData)
{
    return static_cast<MetaStream*>(pUserData);
}

int32_t MeshSerialize(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj == nullptr || pUserData == nullptr)
        return eMetaOp_Fail;
    return MeshOf(pObj)->Serialize(*StreamOf(pUserData));
}

int32_t MeshSerializeComplete(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj == nullptr || pUserData == nullptr)
        return eMetaOp_Fail;
    return MeshOf(pObj)->SerializeComplete(*StreamOf(pUserData));
}

int32_t MeshHandleObjectSet(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember, void* pUserData)
{
    const int32_t result = RegisterEmbeddedResources(pObj, pType, pMember, pUserData);
    if (pUserData != nullptr)
        static_cast<HandleObjectInfo*>(pUserData)->SetSizeBytes(sizeof(D3DMesh));
    return result;
}

int32_t MeshPreloadReferences(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

int32_t MeshGetMemorySize(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj != nullptr && pUserData != nullptr)
        *static_cast<int32_t*>(pUserData) =
            static_cast<int32_t>(MeshOf(pObj)->mMeshData.GetGPUMemorySize() & 0x7FFFFFFF);
    return eMetaOp_Succeed;
}

int32_t MeshDataSerialize(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj == nullptr || pUserData == nullptr)
        return eMetaOp_Fail;
    return static_cast<QXMeshData*>(pObj)->Serialize(*StreamOf(pUserData));
}

int32_t MeshDataSerializeComplete(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj == nullptr || pUserData == nullptr)
        return eMetaOp_Fail;
    return static_cast<QXMeshData*>(pObj)->SerializeComplete(*StreamOf(pUserData));
}

// Registered by records that keep the default forms under their own entries.
int32_t DefaultSerialize(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember, void* pUserData)
{
    return MetaOperation_SerializeDefault(pObj, pType, pMember, pUserData);
}

int32_t DefaultSerializeComplete(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember,
                                 void* pUserData)
{
    return MetaOperation_SerializeCompleteDefault(pObj, pType, pMember, pUserData);
}

// {slot, index} for each slot in use, then -1. A slot no pair names keeps its value; pairs for slots
// past the two are read and dropped.
int32_t TextureIndicesSerialize(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj == nullptr || pUserData == nullptr)
        return eMetaOp_Fail;
    MetaStream& stream = *StreamOf(pUserData);
    QXMeshTextureIndices& indices = *static_cast<QXMeshTextureIndices*>(pObj);
    if (!stream.IsRead())
    {
        for (uint32_t slot = 0; slot < 2; ++slot)
        {
            if (indices.mIndex[slot] < 0)
                continue;
            uint32_t stored = slot;
            stream.SerializeUInt32(&stored);
            stream.SerializeInt32(&indices.mIndex[slot]);
        }
        int32_t end = -1;
        stream.SerializeInt32(&end);
        return eMetaOp_Succeed;
    }
    for (;;)
    {
        int32_t slot = -1;
        if (!stream.CountFits(1, 4))
            return eMetaOp_Fail; // the terminator is missing
        stream.SerializeInt32(&slot);
        if (slot < 0)
            return eMetaOp_Succeed;
        int32_t index = -1;
        stream.SerializeInt32(&index);
        if (slot < 2)
            indices.mIndex[slot] = index;
    }
}

void DescribeMesh(MetaClassDescription* d)
{
    using T = D3DMesh;
    static MetaMemberDescription sMembers[11];
    static MetaOperationDescription sOperations[5];
    BeginDescription<T>(d, "D3DMesh", MetaClassDescription::eFlag_RenderResource);
    d->mpExt = "d3dmesh";
    AddMemberRows(
        d, sMembers,
        {
            {"mName", offsetof(T, mName), &GetMetaClassDescription<String>},
            {"mVersion", offsetof(T, mVersion), &GetMetaClassDescription<int32_t>},
            {"mMeshData", offsetof(T, mMeshData), &GetMetaClassDescription<QXMeshData>, kNotStored},
            {"mInternalResources", offsetof(T, mInternalResources), &GetMetaClassDescription<DCArray<HandleBase>>,
             kNotStored},
            {"mToolProps", offsetof(T, mToolProps), &GetMetaClassDescription<ToolProps>,
             MetaMemberDescription::eFlag_Flag20},
            {"mLightmapUVGenerationType", offsetof(T, mLightmapUVGenerationType), &GetMetaClassDescription<int32_t>,
             kEnum},
            {"mLightmapTexelAreaPerSurfaceArea", offsetof(T, mLightmapTexelAreaPerSurfaceArea),
             &GetMetaClassDescription<float>},
            {"mLightmapGlobalScale", offsetof(T, mLightmapGlobalScale), &GetMetaClassDescription<float>},
            {"mLightmapTexCoordVersion", offsetof(T, mLightmapTexCoordVersion), &GetMetaClassDescription<int32_t>},
            {"mLightmapTextureWidth", offsetof(T, mLightmapTextureWidth), &GetMetaClassDescription<uint32_t>},
            {"mLightmapTextureHeight", offsetof(T, mLightmapTextureHeight), &GetMetaClassDescription<uint32_t>},
        });
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_HandleObjectSet, &MeshHandleObjectSet, nullptr},
                         {eMetaOpId_Serialize, &MeshSerialize, nullptr},
                         {eMetaOpId_SerializeComplete, &MeshSerializeComplete, nullptr},
                         {eMetaOpId_PreloadReferences, &MeshPreloadReferences, nullptr},
                         {eMetaOpId_GetMemorySize, &MeshGetMemorySize, nullptr},
                     });
}

void DescribeMeshData(MetaClassDescription* d)
{
    using T = QXMeshData;
    static MetaMemberDescription sMembers[15];
    static MetaOperationDescription sOperations[2];
    BeginDescription<T>(d, "QXMeshData");
    AddMemberRows(d, sMembers,
                  {
                      {"mLODs", offsetof(T, mLODs), &GetMetaClassDescription<DCArray<QXMeshLOD>>},
                      {"mTextures", offsetof(T, mTextures), &GetMetaClassDescription<DCArray<QXMeshTexture>>},
                      {"mMaterials", offsetof(T, mMaterials), &GetMetaClassDescription<DCArray<QXMeshMaterial>>},
                      {"mMaterialOverrides", offsetof(T, mMaterialOverrides),
                       &GetMetaClassDescription<DCArray<QXMeshMaterialOverride>>},
                      {"mBonePalettes", offsetof(T, mBonePalettes),
                       &GetMetaClassDescription<DCArray<DCArray<QXMeshBonePaletteEntry>>>},
                      {"mLocalTransformPalettes", offsetof(T, mLocalTransformPalettes),
                       &GetMetaClassDescription<DCArray<DCArray<QXMeshLocalTransformEntry>>>},
                      {"mMaterialRequirements", offsetof(T, mMaterialRequirements),
                       &GetMetaClassDescription<QXMaterialRequirements>},
                      {"mVertexStreams", offsetof(T, mVertexStreams), &GetMetaClassDescription<BitSetBase<1>>},
                      {"mBoundingBox", offsetof(T, mBoundingBox), &GetMetaClassDescription<BoundingBox>},
                      {"mBoundingSphere", offsetof(T, mBoundingSphere), &GetMetaClassDescription<Sphere>},
                      {"mEndianType", offsetof(T, mEndianType), &GetMetaClassDescription<int32_t>, kEnum},
                      {"mLightmapTexelAreaPerSurfaceArea", offsetof(T, mLightmapTexelAreaPerSurfaceArea),
                       &GetMetaClassDescription<float>},
                      {"mPropertyKeyBase", offsetof(T, mPropertyKeyBase), &GetMetaClassDescription<Symbol>},
                      {"mVertexCount", offsetof(T, mVertexCount), &GetMetaClassDescription<uint32_t>},
                      {"mFlags", offsetof(T, mFlags), &GetMetaClassDescription<Flags>},
                  });
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_Serialize, &MeshDataSerialize, nullptr},
                         {eMetaOpId_SerializeComplete, &MeshDataSerializeComplete, nullptr},
                     });
}

void DescribeLOD(MetaClassDescription* d)
{
    using T = QXMeshLOD;
    static MetaMemberDescription sMembers[10];
    static MetaOperationDescription sOperations[2];
    BeginDescription<T>(d, "QXMeshLOD");
    AddMemberRows(d, sMembers,
                  {
                      {"mBatches[0]", offsetof(T, mBatches), &GetMetaClassDescription<DCArray<QXMeshBatch>>},
                      {"mBatches[1]", offsetof(T, mBatches) + sizeof(DCArray<QXMeshBatch>),
                       &GetMetaClassDescription<DCArray<QXMeshBatch>>},
                      {"mVertexStreams", offsetof(T, mVertexStreams), &GetMetaClassDescription<BitSetBase<1>>},
                      {"mBoundingBox", offsetof(T, mBoundingBox), &GetMetaClassDescription<BoundingBox>},
                      {"mBoundingSphere", offsetof(T, mBoundingSphere), &GetMetaClassDescription<Sphere>},
                      {"mVertexStateIndex", offsetof(T, mVertexStateIndex), &GetMetaClassDescription<uint32_t>},
                      {"mNumPrimitives", offsetof(T, mNumPrimitives), &GetMetaClassDescription<uint32_t>},
                      {"mNumBatches", offsetof(T, mNumBatches), &GetMetaClassDescription<uint32_t>},
                      {"mPixelSize", offsetof(T, mPixelSize), &GetMetaClassDescription<float>},
                      {"mBones", offsetof(T, mBones), &GetMetaClassDescription<DCArray<Symbol>>},
                  });
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_Serialize, &DefaultSerialize, nullptr},
                         {eMetaOpId_SerializeComplete, &DefaultSerializeComplete, nullptr},
                     });
}

void DescribeBatch(MetaClassDescription* d)
{
    using T = QXMeshBatch;
    static MetaMemberDescription sMembers[12];
    BeginDescription<T>(d, "QXMeshBatch");
    AddMemberRows(d, sMembers,
                  {
                      {"mBoundingBox", offsetof(T, mBoundingBox), &GetMetaClassDescription<BoundingBox>},
                      {"mBoundingSphere", offsetof(T, mBoundingSphere), &GetMetaClassDescription<Sphere>},
                      {"mBatchUsage", offsetof(T, mBatchUsage), &GetMetaClassDescription<Flags>},
                      {"mMinVertIndex", offsetof(T, mMinVertIndex), &GetMetaClassDescription<uint32_t>},
                      {"mMaxVertIndex", offsetof(T, mMaxVertIndex), &GetMetaClassDescription<uint32_t>},
                      {"mStartIndex", offsetof(T, mStartIndex), &GetMetaClassDescription<uint32_t>},
                      {"mNumPrimitives", offsetof(T, mNumPrimitives), &GetMetaClassDescription<uint32_t>},
                      {"mTextureIndices", offsetof(T, mTextureIndices), &GetMetaClassDescription<QXMeshTextureIndices>},
                      {"mMaterialIndex", offsetof(T, mMaterialIndex), &GetMetaClassDescription<int32_t>},
                      {"mBonePaletteIndex", offsetof(T, mBonePaletteIndex), &GetMetaClassDescription<int32_t>},
                      {"mLocalTransformIndex", offsetof(T, mLocalTransformIndex), &GetMetaClassDescription<int32_t>},
                      {"mAdjacencyStartIndex", offsetof(T, mAdjacencyStartIndex), &GetMetaClassDescription<uint32_t>},
                  });
}

void DescribeTextureIndices(MetaClassDescription* d)
{
    using T = QXMeshTextureIndices;
    static MetaMemberDescription sMembers[2];
    static MetaOperationDescription sOperations[1];
    BeginDescription<T>(d, "QXMeshTextureIndices");
    AddMemberRows(d, sMembers,
                  {
                      {"mIndex[0]", offsetof(T, mIndex), &GetMetaClassDescription<int32_t>},
                      {"mIndex[1]", offsetof(T, mIndex) + sizeof(int32_t), &GetMetaClassDescription<int32_t>},
                  });
    AddOperationRows(d, sOperations, {{eMetaOpId_Serialize, &TextureIndicesSerialize, nullptr}});
}

void DescribeMeshTexture(MetaClassDescription* d)
{
    using T = QXMeshTexture;
    static MetaMemberDescription sMembers[7];
    BeginDescription<T>(d, "QXMeshTexture");
    AddMemberRows(
        d, sMembers,
        {
            {"mTextureType", offsetof(T, mTextureType), &GetMetaClassDescription<int32_t>, kEnum},
            {"mhTexture", offsetof(T, mhTexture), &GetMetaClassDescription<Handle<QXTexture>>},
            {"mNameSymbol", offsetof(T, mNameSymbol), &GetMetaClassDescription<Symbol>},
            {"mBoundingBox", offsetof(T, mBoundingBox), &GetMetaClassDescription<BoundingBox>},
            {"mBoundingSphere", offsetof(T, mBoundingSphere), &GetMetaClassDescription<Sphere>},
            {"mMaxObjAreaPerUVArea", offsetof(T, mMaxObjAreaPerUVArea), &GetMetaClassDescription<float>},
            {"mAverageObjAreaPerUVArea", offsetof(T, mAverageObjAreaPerUVArea), &GetMetaClassDescription<float>},
        });
}

void DescribeMeshMaterial(MetaClassDescription* d)
{
    using T = QXMeshMaterial;
    static MetaMemberDescription sMembers[6];
    static MetaOperationDescription sOperations[1];
    BeginDescription<T>(d, "QXMeshMaterial");
    AddMemberRows(d, sMembers,
                  {
                      {"mhMaterial", offsetof(T, mhMaterial), &GetMetaClassDescription<Handle<PropertySet>>},
                      {"mBaseMaterialName", offsetof(T, mBaseMaterialName), &GetMetaClassDescription<Symbol>},
                      {"mLegacyRenderTextureProperty", offsetof(T, mLegacyRenderTextureProperty),
                       &GetMetaClassDescription<Symbol>},
                      {"mBoundingBox", offsetof(T, mBoundingBox), &GetMetaClassDescription<BoundingBox>},
                      {"mBoundingSphere", offsetof(T, mBoundingSphere), &GetMetaClassDescription<Sphere>},
                      {"mFlags", offsetof(T, mFlags), &GetMetaClassDescription<Flags>},
                  });
    AddOperationRows(d, sOperations, {{eMetaOpId_Serialize, &DefaultSerialize, nullptr}});
}

void DescribeMaterialOverride(MetaClassDescription* d)
{
    using T = QXMeshMaterialOverride;
    static MetaMemberDescription sMembers[2];
    BeginDescription<T>(d, "QXMeshMaterialOverride");
    AddMemberRows(
        d, sMembers,
        {
            {"mhOverrideMaterial", offsetof(T, mhOverrideMaterial), &GetMetaClassDescription<Handle<PropertySet>>},
            {"mMaterialIndex", offsetof(T, mMaterialIndex), &GetMetaClassDescription<uint32_t>},
        });
}

void DescribeBonePaletteEntry(MetaClassDescription* d)
{
    using T = QXMeshBonePaletteEntry;
    static MetaMemberDescription sMembers[4];
    BeginDescription<T>(d, "QXMeshBonePaletteEntry");
    AddMemberRows(d, sMembers,
                  {
                      {"mBoneName", offsetof(T, mBoneName), &GetMetaClassDescription<Symbol>},
                      {"mBoundingBox", offsetof(T, mBoundingBox), &GetMetaClassDescription<BoundingBox>},
                      {"mBoundingSphere", offsetof(T, mBoundingSphere), &GetMetaClassDescription<Sphere>},
                      {"mNumVerts", offsetof(T, mNumVerts), &GetMetaClassDescription<int32_t>},
                  });
}

void DescribeLocalTransformEntry(MetaClassDescription* d)
{
    using T = QXMeshLocalTransformEntry;
    static MetaMemberDescription sMembers[2];
    BeginDescription<T>(d, "QXMeshLocalTransformEntry");
    AddMemberRows(d, sMembers,
                  {
                      {"mTransform", offsetof(T, mTransform), &GetMetaClassDescription<Transform>},
                      {"mCameraFacingType", offsetof(T, mCameraFacingType), &GetMetaClassDescription<int32_t>, kEnum},
                  });
}

void DescribeCPUSkinningEntry(MetaClassDescription* d)
{
    using T = QXMeshCPUSkinningEntry;
    static MetaMemberDescription sMembers[6];
    BeginDescription<T>(d, "QXMeshCPUSkinningEntry");
    AddMemberRows(d, sMembers,
                  {
                      {"mNumVerts", offsetof(T, mNumVerts), &GetMetaClassDescription<uint32_t>},
                      {"mBoneCount", offsetof(T, mBoneCount), &GetMetaClassDescription<uint32_t>},
                      {"mBoneIndices[0]", offsetof(T, mBoneIndices), &GetMetaClassDescription<uint16_t>},
                      {"mBoneIndices[1]", offsetof(T, mBoneIndices) + 2, &GetMetaClassDescription<uint16_t>},
                      {"mBoneIndices[2]", offsetof(T, mBoneIndices) + 4, &GetMetaClassDescription<uint16_t>},
                      {"mBoneIndices[3]", offsetof(T, mBoneIndices) + 6, &GetMetaClassDescription<uint16_t>},
                  });
}

void DescribeCPUSkinningData(MetaClassDescription* d)
{
    using T = QXMeshCPUSkinningData;
    static MetaMemberDescription sMembers[8];
    BeginDescription<T>(d, "QXMeshCPUSkinningData");
    AddMemberRows(d, sMembers,
                  {
                      {"mEntries", offsetof(T, mEntries), &GetMetaClassDescription<DCArray<QXMeshCPUSkinningEntry>>},
                      {"mPositionFormat", offsetof(T, mPositionFormat), &GetMetaClassDescription<int32_t>, kEnum},
                      {"mWeightFormat", offsetof(T, mWeightFormat), &GetMetaClassDescription<int32_t>, kEnum},
                      {"mNormalFormat", offsetof(T, mNormalFormat), &GetMetaClassDescription<int32_t>, kEnum},
                      {"mVertexStreams", offsetof(T, mVertexStreams), &GetMetaClassDescription<BitSetBase<1>>},
                      {"mNormalCount", offsetof(T, mNormalCount), &GetMetaClassDescription<uint32_t>},
                      {"mVertexSize", offsetof(T, mVertexSize), &GetMetaClassDescription<uint32_t>},
                      {"mData", offsetof(T, mData), &GetMetaClassDescription<BinaryBuffer>},
                  });
}

void DescribeMaterialRequirements(MetaClassDescription* d)
{
    using T = QXMaterialRequirements;
    static MetaMemberDescription sMembers[3];
    BeginDescription<T>(d, "QXMaterialRequirements");
    AddMemberRows(d, sMembers,
                  {
                      {"mPasses", offsetof(T, mPasses), &GetMetaClassDescription<BitSetBase<1>>},
                      {"mChannels", offsetof(T, mChannels), &GetMetaClassDescription<BitSetBase<2>>},
                      {"mInputs", offsetof(T, mInputs), &GetMetaClassDescription<BitSetBase<2>>},
                  });
}

void DescribeTexCoordTransform(MetaClassDescription* d)
{
    using T = QXMeshTexCoordTransform;
    static MetaMemberDescription sMembers[2];
    BeginDescription<T>(d, "QXMeshTexCoordTransform");
    AddMemberRows(d, sMembers,
                  {
                      {"mScale", offsetof(T, mScale), &GetMetaClassDescription<Vector2>},
                      {"mOffset", offsetof(T, mOffset), &GetMetaClassDescription<Vector2>},
                  });
}

#pragma GCC diagnostic pop
} // namespace

META_DESCRIPTION_GETTER(D3DMesh, &DescribeMesh)
META_DESCRIPTION_GETTER(QXMeshData, &DescribeMeshData)
META_DESCRIPTION_GETTER(QXMeshLOD, &DescribeLOD)
META_DESCRIPTION_GETTER(QXMeshBatch, &DescribeBatch)
META_DESCRIPTION_GETTER(QXMeshTextureIndices, &DescribeTextureIndices)
META_DESCRIPTION_GETTER(QXMeshTexture, &DescribeMeshTexture)
META_DESCRIPTION_GETTER(QXMeshMaterial, &DescribeMeshMaterial)
META_DESCRIPTION_GETTER(QXMeshMaterialOverride, &DescribeMaterialOverride)
META_DESCRIPTION_GETTER(QXMeshBonePaletteEntry, &DescribeBonePaletteEntry)
META_DESCRIPTION_GETTER(QXMeshLocalTransformEntry, &DescribeLocalTransformEntry)
META_DESCRIPTION_GETTER(QXMeshCPUSkinningEntry, &DescribeCPUSkinningEntry)
META_DESCRIPTION_GETTER(QXMeshCPUSkinningData, &DescribeCPUSkinningData)
META_DESCRIPTION_GETTER(QXMaterialRequirements, &DescribeMaterialRequirements)
META_DESCRIPTION_GETTER(QXMeshTexCoordTransform, &DescribeTexCoordTransform)
