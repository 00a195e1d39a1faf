#pragma once

// The mesh data of a d3dmesh: levels of detail made of draw batches, the textures and materials the
// batches use, bone palettes for skinning, local transform palettes, the vertex states holding the
// geometry, optional CPU skinning data, and the level-of-detail and batch-feature queries the
// mesh render objects ask per view.
//
// Stored member by member (the records' descriptions), then the texture coordinate transforms that
// differ from identity, the CPU skinning data when flag 0x10 says so and the vertex states. Reading
// refuses what cannot be held (code 3): vertex-state counts past the fixed arrays, attribute kinds
// outside -1..6, formats outside 0..41, transform slots of 4 or more, buffers of more than 4 GiB,
// negative counts and batches naming a material the mesh does not have.

#include "containers/DCArray.h"
#include "containers/Set.h"
#include "core/geometry/BoundingBox.h"
#include "core/geometry/Sphere.h"
#include "core/math/Transform.h"
#include "core/math/Vector2.h"
#include "core/object/BitSetBase.h"
#include "core/object/Flags.h"
#include "core/object/Ptr.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"
#include "render/QXGFXVertexState.h"
#include "render/QXTextureRecords.h"
#include "resources/Handle.h"

#include <atomic>
#include <cstdint>

class MetaStream;
class PropertySet;
class QXTexture;

// Mesh data flags (QXMeshData::mFlags).
enum : uint32_t
{
    eQXMeshFlag_CPUSkinning = 0x10,     // a CPU skinning block follows the transforms
    eQXMeshFlag_ComputeSkinning = 0x20, // the render objects may skin it on the GPU with compute
};

// Vertex stream ids: the bits of every mVertexStreams mask.
inline constexpr uint32_t kMeshVertexStreamCount = 32;
inline constexpr uint32_t kMeshColorStreams = 0x00300000u;
inline constexpr uint32_t kMeshTexCoordStreams = 0xF0000000u;

struct MeshVertexStream
{
    int32_t mAttribute; // GFXPlatformAttribute; -1 for an empty id
    uint32_t mIndex;    // semantic index
};
// The attribute each stream id stands for.
extern const MeshVertexStream MeshVertexStreamTable[kMeshVertexStreamCount];

// The two texture slots of a batch (-1: none). Stored sparsely: {slot, index} pairs of the slots in
// use, then -1.
struct QXMeshTextureIndices
{
    int32_t mIndex[2] = {-1, -1};
};

struct QXMeshBatch
{
    BoundingBox mBoundingBox;
    Sphere mBoundingSphere;
    Flags mBatchUsage;
    uint32_t mMinVertIndex = 0;
    uint32_t mMaxVertIndex = 0;
    uint32_t mStartIndex = 0;
    uint32_t mNumPrimitives = 0;
    QXMeshTextureIndices mTextureIndices;
    int32_t mMaterialIndex = -1;
    int32_t mBonePaletteIndex = -1;
    int32_t mLocalTransformIndex = -1;
    uint32_t mAdjacencyStartIndex = 0;
};

struct QXMeshLOD
{
    DCArray<QXMeshBatch> mBatches[2];
    BitSetBase<1> mVertexStreams;
    BoundingBox mBoundingBox;
    Sphere mBoundingSphere;
    uint32_t mVertexStateIndex = 0;
    uint32_t mNumPrimitives = 0;
    uint32_t mNumBatches = 0;
    // The projected size in pixels at or below which this level replaces the finer one before it.
    float mPixelSize = 0.0f;
    DCArray<Symbol> mBones;
};

struct QXMeshTexture
{
    int32_t mTextureType = 0;
    Handle<QXTexture> mhTexture;
    Symbol mNameSymbol;
    BoundingBox mBoundingBox;
    Sphere mBoundingSphere;
    float mMaxObjAreaPerUVArea = 0.0f;
    float mAverageObjAreaPerUVArea = 0.0f;
};

struct QXMeshMaterial
{
    Handle<PropertySet> mhMaterial; // a property set holding the material's data
    Symbol mBaseMaterialName;
    Symbol mLegacyRenderTextureProperty;
    BoundingBox mBoundingBox;
    Sphere mBoundingSphere;
    Flags mFlags;
};

struct QXMeshMaterialOverride
{
    Handle<PropertySet> mhOverrideMaterial;
    uint32_t mMaterialIndex = 0;
};

struct QXMeshBonePaletteEntry
{
    Symbol mBoneName;
    BoundingBox mBoundingBox;
    Sphere mBoundingSphere;
    int32_t mNumVerts = 0;
};

struct QXMeshLocalTransformEntry
{
    Transform mTransform;
    int32_t mCameraFacingType = 0;
};

struct QXMeshCPUSkinningEntry
{
    uint32_t mNumVerts = 0;
    uint32_t mBoneCount = 0;
    uint16_t mBoneIndices[4] = {};
};

// Shared between copies of the mesh data; freed when the last holder lets go.
struct QXMeshCPUSkinningData
{
    std::atomic<int32_t> mRefCount{0};
    DCArray<QXMeshCPUSkinningEntry> mEntries;
    int32_t mPositionFormat = 0;
    int32_t mWeightFormat = 0;
    int32_t mNormalFormat = 0;
    BitSetBase<1> mVertexStreams;
    uint32_t mNormalCount = 0;
    uint32_t mVertexSize = 0;
    BinaryBuffer mData;
};

inline void PtrModifyRefCount(QXMeshCPUSkinningData* data, int delta)
{
    if (data->mRefCount.fetch_add(delta, std::memory_order_acq_rel) + delta == 0)
        delete data;
}

// The union of what a mesh's materials need.
struct QXMaterialRequirements
{
    BitSetBase<1> mPasses;
    BitSetBase<2> mChannels;
    BitSetBase<2> mInputs;
};

struct QXMeshTexCoordTransform
{
    Vector2 mScale{1.0f, 1.0f};
    Vector2 mOffset{0.0f, 0.0f};

    bool IsIdentity() const
    {
        return !(mScale.x != 1.0f || mScale.y != 1.0f || mOffset.x != 0.0f || mOffset.y != 0.0f);
    }
};

inline constexpr uint32_t kMeshTexCoordTransformCount = 4;

class QXMeshData
{
public:
    // Results of Serialize beyond the meta operation results.
    static constexpr int32_t kSerializeError = 3;

    QXMeshData() = default;
    // Copies every part; the CPU skinning data and the vertex states are shared.
    QXMeshData(const QXMeshData&) = default;
    QXMeshData& operator=(const QXMeshData&) = default;

    // Back to a new record: empty arrays, zero bounds, counts and flags, identity transforms.
    void Clear();

    // Meta operations 74 and 75.
    int32_t Serialize(MetaStream& stream);
    int32_t SerializeComplete(MetaStream& stream);

    // The level to draw at a projected size in pixels: the first level whose next level's pixel
    // size the size exceeds, else the last one (0 for one or no level).
    int32_t SelectLOD(float pixelSize) const;
    // ORs the batch's feature bits into `bits`.
    void GetBatchFeatureBits(uint32_t& bits, const QXMeshBatch& batch) const;
    bool HasMaterialOverride(uint32_t materialIndex, const HandleBase& handle) const;
    // Whether every batch of every level names one of the mesh's materials.
    bool ValidateMaterialIndices() const;
    void WaitForVertexStates() const;
    // The sum of the vertex states' memory sizes.
    uint64_t GetGPUMemorySize() const;
    bool HasTexture(const Symbol& name) const;
    // ORs what the materials and material overrides need (their compiled data's passes, channels and
    // inputs) into `requirements`; `compiledMask` picks the variants (bit 0 the first, bit 1 the
    // second). Materials are loaded on demand; those holding no material data add nothing.
    void AccumulateMaterialRequirements(QXMaterialRequirements& requirements, uint32_t compiledMask) const;
    // Adds each texture handle's name and each material handle's name, and for each material the
    // names of the textures its set (or its parents) holds under the keys of its compiled textures.
    void CollectResourceNames(Set<Symbol>& names) const;
    // The mesh property keys: "Visible" and each material's override, light group and render
    // texture settings (each made when missing, and set).
    void AddPropertyKeys(PropertySet& set) const;

    // ---- described members, in order --------------------------------------------------------
    DCArray<QXMeshLOD> mLODs;
    DCArray<QXMeshTexture> mTextures;
    DCArray<QXMeshMaterial> mMaterials;
    DCArray<QXMeshMaterialOverride> mMaterialOverrides;
    DCArray<DCArray<QXMeshBonePaletteEntry>> mBonePalettes;
    DCArray<DCArray<QXMeshLocalTransformEntry>> mLocalTransformPalettes;
    QXMaterialRequirements mMaterialRequirements;
    BitSetBase<1> mVertexStreams;
    BoundingBox mBoundingBox;
    Sphere mBoundingSphere;
    int32_t mEndianType = 0; // 0 little-endian, 1 big-endian, 2 big-endian with byte vectors as words
    float mLightmapTexelAreaPerSurfaceArea = 0.0f;
    Symbol mPropertyKeyBase;
    uint32_t mVertexCount = 0;
    Flags mFlags;

    // ---- not described ----------------------------------------------------------------------
    DCArray<Ptr<QXGFXVertexState>> mVertexStates;
    Ptr<QXMeshCPUSkinningData> mpCPUSkinningData;
    QXMeshTexCoordTransform mTexCoordTransforms[kMeshTexCoordTransformCount];
};

// The base symbol continued with " - " and the suffix: the symbol of the base text, " - " and the
// suffix.
Symbol MakeMeshPropertyKey(const Symbol& base, const char* suffix);

// Projected size of a bounding sphere in pixels for one view.
struct ProjectedSizeParams
{
    // distance: to the sphere's centre; fieldOfView: vertical, in radians; viewportSize in pixels.
    void Init(float distance, float fieldOfView, float viewportSize);
    float GetPixelSize(float radius) const;

    float mInvDistance = 0.0f;
    float mInvTanHalfFov = 0.0f;
    float mViewportSize = 0.0f;
};

#define QX_MESH_RECORD_NAME(Type)                           \
    constexpr const char* MetaTypeNameOf(MetaTypeTag<Type>) \
    {                                                       \
        return #Type;                                       \
    }                                                       \
    template <>                                             \
    MetaClassDescription* GetMetaClassDescription<Type>();

QX_MESH_RECORD_NAME(QXMeshTextureIndices)
QX_MESH_RECORD_NAME(QXMeshBatch)
QX_MESH_RECORD_NAME(QXMeshLOD)
QX_MESH_RECORD_NAME(QXMeshTexture)
QX_MESH_RECORD_NAME(QXMeshMaterial)
QX_MESH_RECORD_NAME(QXMeshMaterialOverride)
QX_MESH_RECORD_NAME(QXMeshBonePaletteEntry)
QX_MESH_RECORD_NAME(QXMeshLocalTransformEntry)
QX_MESH_RECORD_NAME(QXMeshCPUSkinningEntry)
QX_MESH_RECORD_NAME(QXMeshCPUSkinningData)
QX_MESH_RECORD_NAME(QXMaterialRequirements)
QX_MESH_RECORD_NAME(QXMeshTexCoordTransform)
QX_MESH_RECORD_NAME(QXMeshData)
#undef QX_MESH_RECORD_NAME
