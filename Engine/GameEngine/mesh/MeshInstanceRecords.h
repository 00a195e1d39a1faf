#pragma once

// What belongs to one agent's drawing of its meshes: one MeshInstance per drawn mesh, one
// MeshLODInstance per level of detail of it, one TriangleSetInstance per batch, the GPU-side records
// of bone palettes, vertex states and CPU skinning, and the object-wide records of textures, legacy
// texture animation, light-environment assignments and material instances. The mesh data they are
// filled from is shared and read-only (render/D3DMesh.h); these records are the agent's own.
//
// Main thread only: the skeleton and CPU-skinning jobs of a frame read them on workers while the
// game thread waits for those jobs before it changes them.

#include <cstdint>

#include "containers/DCArray.h"
#include "core/geometry/BoundingBox.h"
#include "core/geometry/Sphere.h"
#include "core/object/Ptr.h"
#include "core/text/Symbol.h"
#include "mesh/QXLightEnvGroupInstance.h"
#include "mesh/QXMaterialInstance.h"
#include "render/D3DMesh.h"
#include "render/QXEffectParameterBuffer.h"
#include "render/QXGFXResource.h"
#include "render/QXGFXVertexState.h"
#include "render/QXTexture.h"
#include "render/QXTextureRecords.h"
#include "render/effects/EffectParameterGroup.h"
#include "render/effects/EffectParameterTypes.h"
#include "render/states/RenderStateBlock.h"
#include "resources/Handle.h"
#include "resources/HandleLock.h"

class AnimationMixerBase;
class EffectParameterBufferCache;
class EnvironmentLight;
class PropertySet;
class RenderObject_Mesh;
class Skeleton;
struct QXEffectProgram;

// The state of CPU skinning inside a mesh instance.
struct MeshCPUSkinningInstance
{
    DCArray<int32_t> mBoneMap; // per entry of the first bone palette: the skeleton's bone index
    int32_t mPositionFormat = 0;
    int32_t mNormalFormat = 0;
    Ptr<QXGFXResource> mpOutputBuffer;
    uint8_t mSkinState = 0; // 1 once a skinning job filled the output buffer or it was used again
};

struct MeshTriangleSetInstance
{
    struct BatchBufferRef
    {
        int16_t mPage = -1;
        int16_t mSlot = -1;
    };
    static constexpr int32_t kPassCount = 14;

    uint32_t mDrawFlags = 0;
    BatchBufferRef mBatchBufferRef;
    EffectParameterMask mParameterMask;
    EffectParameterGroup mParameters;
    QXRenderStateBlock mRenderState;
    uint32_t mBatchData0 = 0;
    uint32_t mBatchData1 = 0;
    const QXEffectProgram* mPassPrograms[kPassCount] = {};
    int32_t mLightGroupIndex = -1;
    uint32_t mFlags = 0x1FF; // the nine render-dirty bits, all set

    // Copies keep every word as it is, mBatchBufferRef included: a copy holds no use of the cached
    // block of its own, so only the instance teardown releases it, once.

    // Drops the set's use of its cached batch parameter block in the cache (none: only forgets it)
    // and leaves the reference {-1, -1}.
    void ReleaseBatchBufferRef(EffectParameterBufferCache* pCache);
    // The same with the engine's cache.
    void ReleaseBatchBufferRef();
};

struct MeshLineVertexAttribute
{
    int32_t mFormat = 0;
    int32_t mSemantic = -1;
    int32_t mSemanticIndex = 0;
};

// The triangle sets' parameter headers lie inside mParameterData: a copy gets a block of its own
// and points its sets' headers into it, so that it stays valid when its source goes; a move keeps
// the block.
struct MeshLODInstance
{
    static constexpr int32_t kLineAttributeCapacity = 32;

    MeshLODInstance() = default;
    MeshLODInstance(const MeshLODInstance& other);
    MeshLODInstance(MeshLODInstance&& other) noexcept;
    MeshLODInstance& operator=(const MeshLODInstance& other);
    MeshLODInstance& operator=(MeshLODInstance&& other) noexcept;
    ~MeshLODInstance() = default;

    Sphere mBoundingSphere;
    BoundingBox mBoundingBox;
    DCArray<MeshTriangleSetInstance> mTriangleSets[2];
    BinaryBuffer mParameterData;
    int32_t mVertexStateIndex = 0;
    MeshLineVertexAttribute mLineVertexLayout[kLineAttributeCapacity];
    int32_t mLineVertexAttributeCount = 0;
    uint32_t mLineVertexAttributeHash = 0;
    Ptr<QXGFXResource> mBatchBuffers[2];
    DCArray<Symbol> mBoneNames;

private:
    // Points every parameter group that lies inside `source`'s block at the same place of ours (or
    // empties it when we have no block).
    void RepointParameters(const void* pSourceBlock, uint32_t sourceSize);
};

struct MeshBonePaletteInstance
{
    DCArray<int32_t> mBoneIndices;
    Ptr<QXGFXResource> mpBoneBuffer;
};

struct MeshVertexStateInstance
{
    Ptr<QXGFXVertexState> mpVertexState;
};

// Owns its two mixers and deletes them when destroyed. Move-only: a copy would be a second owner
// of the same mixers, so its array moves the mixers along when it grows and cannot be copied.
struct MeshVertexAnimationInstance
{
    MeshVertexAnimationInstance() = default;
    MeshVertexAnimationInstance(const MeshVertexAnimationInstance&) = delete;
    MeshVertexAnimationInstance& operator=(const MeshVertexAnimationInstance&) = delete;
    MeshVertexAnimationInstance(MeshVertexAnimationInstance&& other) noexcept;
    MeshVertexAnimationInstance& operator=(MeshVertexAnimationInstance&& other) noexcept;
    ~MeshVertexAnimationInstance();

    AnimationMixerBase* mpMixer0 = nullptr;
    AnimationMixerBase* mpMixer1 = nullptr;
};

template <>
inline constexpr bool kDCArrayCopyable<MeshVertexAnimationInstance> = false;

// Gives a GPU buffer of the records its debug name ("%s BoneBuffer", "%.40s CS Skinning Out",
// "MeshBatch %.52s"): names are not kept, so this does nothing, but the format and its arguments are
// checked where the name is made.
[[gnu::format(printf, 2, 3)]] inline void SetMeshBufferDebugName(QXGFXResource*, const char*, ...) {}

// Copies take new references on every handle, move the two property-set locks and copy every
// array element by element, except the vertex animation mixers: those have one owner, so a copy
// starts without vertex animation (the source keeps its mixers). Moves carry everything along.
struct MeshInstance
{
    static constexpr int32_t kLineParamCount = 14;

    MeshInstance() = default;
    MeshInstance(const MeshInstance& other);
    MeshInstance(MeshInstance&& other) noexcept = default;
    MeshInstance& operator=(const MeshInstance& other);
    MeshInstance& operator=(MeshInstance&& other) noexcept = default;
    ~MeshInstance() = default;

    Sphere mBoundingSphere;
    BoundingBox mBoundingBox;
    Handle<D3DMesh> mhD3DMesh;
    HandleLock<PropertySet> mhSceneProperties;
    HandleLock<PropertySet> mhMeshProperties;
    Handle<QXTexture> mhLightmapTextures[3];
    float mLightmapScale = 6.0f;
    DCArray<MeshLODInstance> mLODs;
    DCArray<MeshVertexStateInstance> mVertexStates;
    DCArray<int32_t> mTextureInstanceIndices;
    DCArray<int32_t> mMaterialInstanceIndices;
    DCArray<MeshVertexAnimationInstance> mVertexAnimationInstances;
    uint32_t mMaterialFlags = 0;
    DCArray<MeshBonePaletteInstance> mBonePaletteInstances;
    Handle<Skeleton> mhBoneMapSkeleton;
    Ptr<QXGFXResource> mpSkinningSourceBuffer;
    Ptr<QXGFXResource> mpSkinningOutputBuffer;
    int32_t mSkinnedStreamCount = 0;
    MeshCPUSkinningInstance mCPUSkinning;
    bool mbDeformable = false;
    bool mbSetUp = false;
    bool mbHasLightmap = false;
    bool mbVisible = true;
    int32_t mLineParams[kLineParamCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    bool mbLinesPrepared = false;

    // The key callback of the mesh's "<base> - Visible" key.
    void SetVisible(bool visible) { mbVisible = visible; }
};

// One per distinct {texture type, texture} pair any mesh of the object uses. The cached texture
// goes with a registration on the texture's unload callbacks under the instance's own address, so
// a copy (or a moved element, which is a copy) starts without it, unregistered, and registers when
// it first asks for its texture.
struct MeshTextureInstance
{
    MeshTextureInstance() = default;
    MeshTextureInstance(const MeshTextureInstance& other);
    MeshTextureInstance& operator=(const MeshTextureInstance& other);
    ~MeshTextureInstance() = default;

    RenderObject_Mesh* mpOwner = nullptr;
    BoundingBox mBoundingBox;
    Sphere mBoundingSphere;
    int32_t mTextureType = -1;
    Handle<QXTexture> mhTexture;
    QXTexture* mpTexture = nullptr; // cached while registered on the texture's unload callbacks
    float mMaxObjAreaPerUVArea = 0.0f;
};

// The animated texture channels routed to one texture parameter of the object's materials. The
// mixers are the render object's (it deletes them at teardown); copies share them.
struct MeshLegacyTextureAnimatedValues
{
    static constexpr int32_t kChannelCount = 13;
    static constexpr int32_t kTextureNameSlot = 13;
    static constexpr int32_t kVisibilitySlot = 14;
    static constexpr int32_t kMixerCount = 15;

    Symbol mValueName;
    Symbol mParameterName;
    AnimationMixerBase* mMixers[kMixerCount] = {};
    float mChannels[kChannelCount] = {0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    int32_t mVisible = 1;
};

// ---- names and descriptions (mesh/MeshRecordDescriptions.cpp) -----------------------------------
// The records carry the names they have inside the render object.

constexpr const char* MetaTypeNameOf(MetaTypeTag<MeshInstance>)
{
    return "RenderObject_Mesh::MeshInstance";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<MeshLODInstance>)
{
    return "RenderObject_Mesh::MeshLODInstance";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<MeshTriangleSetInstance>)
{
    return "RenderObject_Mesh::TriangleSetInstance";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<MeshTextureInstance>)
{
    return "RenderObject_Mesh::TextureInstance";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<MeshBonePaletteInstance>)
{
    return "RenderObject_Mesh::BonePaletteInstance";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<MeshVertexStateInstance>)
{
    return "RenderObject_Mesh::MeshVertexStateInstance";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<MeshVertexAnimationInstance>)
{
    return "RenderObject_Mesh::VertexAnimationInstance";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<MeshLegacyTextureAnimatedValues>)
{
    return "RenderObject_Mesh::LegacyTextureAnimatedValues";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<QXLightEnvGroupInstance>)
{
    return "QXLightEnvGroupInstance";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<QXMaterialInstance>)
{
    return "QXMaterialInstance";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<QXMaterialTransformInstance>)
{
    return "QXMaterialTransformInstance";
}

template <>
MetaClassDescription* GetMetaClassDescription<MeshInstance>();
template <>
MetaClassDescription* GetMetaClassDescription<MeshLODInstance>();
template <>
MetaClassDescription* GetMetaClassDescription<MeshTriangleSetInstance>();
template <>
MetaClassDescription* GetMetaClassDescription<MeshTextureInstance>();
template <>
MetaClassDescription* GetMetaClassDescription<MeshBonePaletteInstance>();
template <>
MetaClassDescription* GetMetaClassDescription<MeshVertexStateInstance>();
template <>
MetaClassDescription* GetMetaClassDescription<MeshVertexAnimationInstance>();
template <>
MetaClassDescription* GetMetaClassDescription<MeshLegacyTextureAnimatedValues>();
template <>
MetaClassDescription* GetMetaClassDescription<QXLightEnvGroupInstance>();
template <>
MetaClassDescription* GetMetaClassDescription<QXMaterialInstance>();
template <>
MetaClassDescription* GetMetaClassDescription<QXMaterialTransformInstance>();
