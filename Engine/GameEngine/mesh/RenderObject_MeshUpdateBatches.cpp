// The batch data of the mesh render object: the object's bounds over its set-up mesh instances,
// one 256-byte BufferMeshBatch slot per batch in one buffer bound by offset, and the batch culling
// buffers the compute paths read.

#include <cstring>

#include "mesh/RenderObject_Mesh.h"
#include "render/QXGFXBuffer.h"
#include "render/RenderFrameUpdateList.h"
#include "render/config/RenderFeatures.h"
#include "scene/agent/Agent.h"

namespace MeshBatchDetail
{
constexpr int32_t kBufferMeshBatchType = 22;
constexpr uint32_t kDirtyAll = 511;
constexpr float kFloatMax = 3.4028235e38f;
// The batch culling buffers: 16-byte elements (four 32-bit values), read by compute shaders.
constexpr uint32_t kCullingBufferUsage = 8;
constexpr uint32_t kCullingElementFormat = 14;
constexpr uint32_t kCullingResourceUsage = 0;
constexpr uint32_t kCullingElementBytes = 16;

void FillCullingBuffer(MeshLODInstance& lod, int32_t set, const DCArray<QXMeshBatch>& batches,
                       RenderFrameUpdateList* pUpdateList)
{
    const uint32_t n = static_cast<uint32_t>(batches.GetSize());
    Ptr<QXGFXBuffer> buffer(CreateGFXBuffer(kCullingBufferUsage, 2 * n, kCullingElementFormat, kCullingResourceUsage));
    // The element is four 32-bit values whatever the platform's format table says (none without a
    // device).
    if (buffer && buffer->mStride == 0)
        buffer->mStride = kCullingElementBytes;
    lod.mBatchBuffers[set] = Ptr<QXGFXResource>(buffer.Get());
    if (!buffer || pUpdateList == nullptr || n == 0)
        return;
    auto* words = static_cast<uint32_t*>(pUpdateList->UpdateBufferContents(buffer.Get(), buffer.Get(), 2 * n));
    if (words == nullptr)
        return;
    const float sphere[4] = {lod.mBoundingSphere.mCenter.x, lod.mBoundingSphere.mCenter.y,
                             lod.mBoundingSphere.mCenter.z, lod.mBoundingSphere.mRadius};
    for (uint32_t m = 0; m < n; ++m)
    {
        uint32_t* element = words + 8 * m;
        std::memcpy(element, sphere, sizeof(sphere));
        element[4] = batches[static_cast<int32_t>(m)].mStartIndex;
        element[5] = batches[static_cast<int32_t>(m)].mNumPrimitives;
        element[6] = 0;
        element[7] = 0;
    }
}
} // namespace MeshBatchDetail

void RenderObject_Mesh::BuildMeshBatches(RenderFrameUpdateList* pUpdateList)
{
    using namespace MeshBatchDetail;
    mBoundingBox = BoundingBox(Vector3(kFloatMax, kFloatMax, kFloatMax), Vector3(-kFloatMax, -kFloatMax, -kFloatMax));
    mBoundingSphere = Sphere();

    bool deformable = false;
    uint32_t batchCount = 0;
    for (int32_t i = 0; i < mMeshInstanceList.GetSize(); ++i)
    {
        const MeshInstance& instance = mMeshInstanceList[i];
        if (!instance.mbSetUp)
            continue;
        mBoundingBox.MergeBox(instance.mBoundingBox);
        mBoundingSphere.Merge(instance.mBoundingSphere);
        deformable |= instance.mbDeformable;
        for (int32_t l = 0; l < instance.mLODs.GetSize(); ++l)
            for (const DCArray<MeshTriangleSetInstance>& sets : instance.mLODs[l].mTriangleSets)
                batchCount += static_cast<uint32_t>(sets.GetSize());
    }

    if (batchCount > 0)
    {
        const uint32_t slotWords = kMeshBatchSlotWords;
        Ptr<QXEffectParameterBuffer> buffer(new (std::nothrow) QXEffectParameterBuffer);
        mpMeshBatchBuffer = buffer;
        if (buffer)
        {
            SetMeshBufferDebugName(buffer.Get(), "MeshBatch %.52s", mpAgent ? mpAgent->GetName().c_str() : "");
            buffer->SetSize(slotWords * batchCount, eEffectParameterBufferUsage_Flushed);
        }
        auto* words = buffer && pUpdateList != nullptr
                          ? static_cast<uint32_t*>(pUpdateList->UpdateBuffer(
                                buffer.Get(), 0, slotWords * batchCount * 4, kBufferMeshBatchType))
                          : nullptr;
        if (words != nullptr)
            std::memset(words, 0, slotWords * batchCount * 4);
        const bool culling = RenderFeatures::GetCapability7AtLevel0();
        uint32_t word = 0;
        for (int32_t i = 0; i < mMeshInstanceList.GetSize(); ++i)
        {
            MeshInstance& instance = mMeshInstanceList[i];
            const D3DMesh* mesh =
                instance.mhD3DMesh.GetHandleObjectInfo() != nullptr
                    ? static_cast<const D3DMesh*>(instance.mhD3DMesh.GetHandleObjectInfo()->GetObject())
                    : nullptr;
            if (!instance.mbSetUp || mesh == nullptr)
                continue;
            for (int32_t l = 0; l < instance.mLODs.GetSize() && l < mesh->mMeshData.mLODs.GetSize(); ++l)
            {
                MeshLODInstance& lod = instance.mLODs[l];
                const QXMeshLOD& data = mesh->mMeshData.mLODs[l];
                for (int32_t s = 0; s < 2; ++s)
                {
                    DCArray<MeshTriangleSetInstance>& sets = lod.mTriangleSets[s];
                    for (int32_t m = 0; m < sets.GetSize() && m < data.mBatches[s].GetSize(); ++m)
                    {
                        const QXMeshBatch& batch = data.mBatches[s][m];
                        if (words != nullptr)
                        {
                            words[word + 0] = static_cast<uint32_t>(m);
                            words[word + 1] = batch.mStartIndex;
                            words[word + 2] = batch.mNumPrimitives;
                            words[word + 3] = batch.mAdjacencyStartIndex;
                        }
                        sets[m].mParameters.SetBuffer(kBufferMeshBatchType, buffer.Get(), word);
                        word += slotWords;
                    }
                    if (culling)
                        FillCullingBuffer(lod, s, data.mBatches[s], pUpdateList);
                }
            }
        }
    }

    mSkeletonBoundingBox = mBoundingBox;
    SetCategoryFlag(kCategoryDeformable, deformable);
    SetRenderDirty(kDirtyAll, kDirtyLevel);
}
