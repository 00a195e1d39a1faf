#include "mesh/MeshInstanceRecords.h"

#include <utility>

#include "animation/AnimationMixerBase.h"
#include "render/EffectParameterBufferCache.h"

// ---- MeshTriangleSetInstance -----------------------------------------------------------------------

void MeshTriangleSetInstance::ReleaseBatchBufferRef(EffectParameterBufferCache* pCache)
{
    if (pCache && (mBatchBufferRef.mPage != -1 || mBatchBufferRef.mSlot != -1))
    {
        EffectParameterSlotRef ref{static_cast<uint16_t>(mBatchBufferRef.mPage),
                                   static_cast<uint16_t>(mBatchBufferRef.mSlot)};
        pCache->Release(ref);
    }
    mBatchBufferRef = BatchBufferRef();
}

void MeshTriangleSetInstance::ReleaseBatchBufferRef()
{
    ReleaseBatchBufferRef(GetEffectParameterBufferCache());
}

// ---- MeshLODInstance -------------------------------------------------------------------------------

MeshLODInstance::MeshLODInstance(const MeshLODInstance& other)
    : mBoundingSphere(other.mBoundingSphere),
      mBoundingBox(other.mBoundingBox), mTriangleSets{other.mTriangleSets[0], other.mTriangleSets[1]},
      mParameterData(other.mParameterData), mVertexStateIndex(other.mVertexStateIndex),
      mLineVertexAttributeCount(other.mLineVertexAttributeCount),
      mLineVertexAttributeHash(other.mLineVertexAttributeHash), mBatchBuffers{other.mBatchBuffers[0],
                                                                              other.mBatchBuffers[1]},
      mBoneNames(other.mBoneNames)
{
    for (int32_t i = 0; i < kLineAttributeCapacity; ++i)
        mLineVertexLayout[i] = other.mLineVertexLayout[i];
    RepointParameters(other.mParameterData.mpData, other.mParameterData.mDataSize);
}

MeshLODInstance::MeshLODInstance(MeshLODInstance&& other) noexcept
    : mBoundingSphere(other.mBoundingSphere),
      mBoundingBox(other.mBoundingBox), mTriangleSets{other.mTriangleSets[0], other.mTriangleSets[1]},
      mVertexStateIndex(other.mVertexStateIndex), mLineVertexAttributeCount(other.mLineVertexAttributeCount),
      mLineVertexAttributeHash(other.mLineVertexAttributeHash), mBatchBuffers{other.mBatchBuffers[0],
                                                                              other.mBatchBuffers[1]},
      mBoneNames(other.mBoneNames)
{
    for (int32_t i = 0; i < kLineAttributeCapacity; ++i)
        mLineVertexLayout[i] = other.mLineVertexLayout[i];
    // The block itself changes hands, so the copied headers stay where they point.
    mParameterData.Swap(other.mParameterData);
}

MeshLODInstance& MeshLODInstance::operator=(const MeshLODInstance& other)
{
    if (this == &other)
        return *this;
    mBoundingSphere = other.mBoundingSphere;
    mBoundingBox = other.mBoundingBox;
    mTriangleSets[0] = other.mTriangleSets[0];
    mTriangleSets[1] = other.mTriangleSets[1];
    mParameterData = other.mParameterData;
    mVertexStateIndex = other.mVertexStateIndex;
    for (int32_t i = 0; i < kLineAttributeCapacity; ++i)
        mLineVertexLayout[i] = other.mLineVertexLayout[i];
    mLineVertexAttributeCount = other.mLineVertexAttributeCount;
    mLineVertexAttributeHash = other.mLineVertexAttributeHash;
    mBatchBuffers[0] = other.mBatchBuffers[0];
    mBatchBuffers[1] = other.mBatchBuffers[1];
    mBoneNames = other.mBoneNames;
    RepointParameters(other.mParameterData.mpData, other.mParameterData.mDataSize);
    return *this;
}

MeshLODInstance& MeshLODInstance::operator=(MeshLODInstance&& other) noexcept
{
    if (this == &other)
        return *this;
    mBoundingSphere = other.mBoundingSphere;
    mBoundingBox = other.mBoundingBox;
    mTriangleSets[0] = other.mTriangleSets[0];
    mTriangleSets[1] = other.mTriangleSets[1];
    mParameterData.Swap(other.mParameterData);
    mVertexStateIndex = other.mVertexStateIndex;
    for (int32_t i = 0; i < kLineAttributeCapacity; ++i)
        mLineVertexLayout[i] = other.mLineVertexLayout[i];
    mLineVertexAttributeCount = other.mLineVertexAttributeCount;
    mLineVertexAttributeHash = other.mLineVertexAttributeHash;
    mBatchBuffers[0] = other.mBatchBuffers[0];
    mBatchBuffers[1] = other.mBatchBuffers[1];
    mBoneNames = other.mBoneNames;
    return *this;
}

void MeshLODInstance::RepointParameters(const void* pSourceBlock, uint32_t sourceSize)
{
    const auto* sourceBegin = static_cast<const uint8_t*>(pSourceBlock);
    const uint8_t* sourceEnd = sourceBegin + sourceSize;
    auto* ownBlock = static_cast<uint8_t*>(mParameterData.mpData);
    const bool copied = ownBlock != nullptr && mParameterData.mDataSize == sourceSize;
    for (DCArray<MeshTriangleSetInstance>& sets : mTriangleSets)
    {
        for (int32_t i = 0; i < sets.GetSize(); ++i)
        {
            EffectParameterGroup& group = sets[i].mParameters;
            const auto* at = reinterpret_cast<const uint8_t*>(group.mpBlock);
            if (sourceBegin == nullptr || at < sourceBegin || at >= sourceEnd)
                continue; // not in the level's block: the group's own block, or none
            if (copied)
                group.mpBlock = reinterpret_cast<uint32_t*>(ownBlock + (at - sourceBegin));
            else
                group = EffectParameterGroup(); // the block could not be copied: bind nothing
        }
    }
}

// ---- MeshVertexAnimationInstance -------------------------------------------------------------------

MeshVertexAnimationInstance::MeshVertexAnimationInstance(MeshVertexAnimationInstance&& other) noexcept
    : mpMixer0(std::exchange(other.mpMixer0, nullptr)), mpMixer1(std::exchange(other.mpMixer1, nullptr))
{
}

MeshVertexAnimationInstance& MeshVertexAnimationInstance::operator=(MeshVertexAnimationInstance&& other) noexcept
{
    if (this == &other)
        return *this;
    delete std::exchange(mpMixer0, std::exchange(other.mpMixer0, nullptr));
    delete std::exchange(mpMixer1, std::exchange(other.mpMixer1, nullptr));
    return *this;
}

MeshVertexAnimationInstance::~MeshVertexAnimationInstance()
{
    delete std::exchange(mpMixer0, nullptr);
    delete std::exchange(mpMixer1, nullptr);
}

// ---- MeshInstance ----------------------------------------------------------------------------------

MeshInstance::MeshInstance(const MeshInstance& other)
{
    *this = other;
}

MeshInstance& MeshInstance::operator=(const MeshInstance& other)
{
    if (this == &other)
        return *this;
    mBoundingSphere = other.mBoundingSphere;
    mBoundingBox = other.mBoundingBox;
    mhD3DMesh = other.mhD3DMesh;
    mhSceneProperties = other.mhSceneProperties;
    mhMeshProperties = other.mhMeshProperties;
    for (int32_t i = 0; i < 3; ++i)
        mhLightmapTextures[i] = other.mhLightmapTextures[i];
    mLightmapScale = other.mLightmapScale;
    mLODs = other.mLODs;
    mVertexStates = other.mVertexStates;
    mTextureInstanceIndices = other.mTextureInstanceIndices;
    mMaterialInstanceIndices = other.mMaterialInstanceIndices;
    // The mixers have one owner: the copy has none of its own.
    mVertexAnimationInstances.ClearElements();
    mMaterialFlags = other.mMaterialFlags;
    mBonePaletteInstances = other.mBonePaletteInstances;
    mhBoneMapSkeleton = other.mhBoneMapSkeleton;
    mpSkinningSourceBuffer = other.mpSkinningSourceBuffer;
    mpSkinningOutputBuffer = other.mpSkinningOutputBuffer;
    mSkinnedStreamCount = other.mSkinnedStreamCount;
    mCPUSkinning = other.mCPUSkinning;
    mbDeformable = other.mbDeformable;
    mbSetUp = other.mbSetUp;
    mbHasLightmap = other.mbHasLightmap;
    mbVisible = other.mbVisible;
    for (int32_t i = 0; i < kLineParamCount; ++i)
        mLineParams[i] = other.mLineParams[i];
    mbLinesPrepared = other.mbLinesPrepared;
    return *this;
}

// ---- MeshTextureInstance ---------------------------------------------------------------------------

MeshTextureInstance::MeshTextureInstance(const MeshTextureInstance& other)
    : mpOwner(other.mpOwner), mBoundingBox(other.mBoundingBox), mBoundingSphere(other.mBoundingSphere),
      mTextureType(other.mTextureType), mhTexture(other.mhTexture), mMaxObjAreaPerUVArea(other.mMaxObjAreaPerUVArea)
{
}

MeshTextureInstance& MeshTextureInstance::operator=(const MeshTextureInstance& other)
{
    if (this == &other)
        return *this;
    mpOwner = other.mpOwner;
    mBoundingBox = other.mBoundingBox;
    mBoundingSphere = other.mBoundingSphere;
    mTextureType = other.mTextureType;
    if (mhTexture.GetHandleObjectInfo() != other.mhTexture.GetHandleObjectInfo())
        mpTexture = nullptr; // another texture: ours is no longer what the handle names
    mhTexture = other.mhTexture;
    mMaxObjAreaPerUVArea = other.mMaxObjAreaPerUVArea;
    return *this;
}
