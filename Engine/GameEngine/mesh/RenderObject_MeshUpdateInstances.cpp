// The mesh instances of the mesh render object: setting one up from its loaded mesh (visibility
// key, mesh property set, levels of detail and the parameter groups of their triangle sets),
// releasing it, and the mesh's change callback that sends the object back to a rebuild.

#include "core/diag/Diagnostics.h"
#include "core/memory/PooledAllocation.h"
#include "core/object/FunctionBase.h"
#include "mesh/MeshKeyDelegate.h"
#include "mesh/RenderObject_Mesh.h"
#include "properties/PropertySet.h"
#include "scene/agent/Agent.h"

namespace MeshInstanceDetail
{
constexpr int32_t kBufferBatchType = 4;
constexpr int32_t kBufferLightsType = 5;
constexpr int32_t kBufferMeshBatchType = 22;
constexpr int32_t kLightMapSamplerType = 85;     // Sampler_sLightMap0
constexpr int32_t kStaticShadowSamplerType = 44; // Sampler_sStaticShadowMap
constexpr uint32_t kMeshFlagDeformable = 0x1;
constexpr uint32_t kDirtyAll = 511;

// The mesh's change listener: the mesh calls it with itself when its data goes.
class MeshChangedDelegate final : public FunctionBase
{
public:
    explicit MeshChangedDelegate(RenderObject_Mesh* pOwner) noexcept : mpOwner(pOwner) {}

    bool Equals(const FunctionBase* pOther) const override
    {
        const auto* other = dynamic_cast<const MeshChangedDelegate*>(pOther);
        return other != nullptr && other->mpOwner == mpOwner;
    }
    void* GetObject() const override { return mpOwner; }
    MetaClassDescription* GetArgumentDescription() const override { return GetMetaClassDescription<D3DMesh>(); }
    void Call(const void* pArg) override { Run(pArg); }
    void Call(const void* pArg, MetaClassDescription*) override { Run(pArg); }

    POOLED_ALLOCATION("MethodComplexImpl")

private:
    void Run(const void* pArg)
    {
        // The owner's release removes (and deletes) this delegate: nothing of it is read after.
        RenderObject_Mesh* owner = mpOwner;
        owner->OnMeshChanged(static_cast<D3DMesh*>(const_cast<void*>(pArg)));
    }

    RenderObject_Mesh* mpOwner;
};

// The mesh object of a record, without touching or loading it.
inline D3DMesh* PeekMesh(const Handle<D3DMesh>& handle)
{
    HandleObjectInfo* record = handle.GetHandleObjectInfo();
    return record != nullptr ? static_cast<D3DMesh*>(record->GetObject()) : nullptr;
}

inline bool IndexIn(int32_t index, int32_t count)
{
    return index >= 0 && index < count;
}

// Counts the batches and levels whose indices name nothing in the mesh data (a negative index is
// "none", not an error). Those batches or levels are not drawn; the set-up reports the mesh once.
int32_t CountInvalidIndices(const QXMeshData& data)
{
    int32_t invalid = 0;
    const int32_t textures = data.mTextures.GetSize();
    for (int32_t l = 0; l < data.mLODs.GetSize(); ++l)
    {
        const QXMeshLOD& lod = data.mLODs[l];
        if (lod.mVertexStateIndex >= static_cast<uint32_t>(data.mVertexStates.GetSize()) &&
            data.mVertexStates.GetSize() > 0)
            ++invalid;
        for (const DCArray<QXMeshBatch>& set : lod.mBatches)
            for (int32_t b = 0; b < set.GetSize(); ++b)
            {
                const QXMeshBatch& batch = set[b];
                invalid += batch.mMaterialIndex >= data.mMaterials.GetSize();
                invalid += batch.mBonePaletteIndex >= data.mBonePalettes.GetSize();
                invalid += batch.mLocalTransformIndex >= data.mLocalTransformPalettes.GetSize();
                for (int32_t t : batch.mTextureIndices.mIndex)
                    invalid += t >= textures;
            }
    }
    return invalid;
}

// The parameter header mask of a batch's triangle set: the batch buffers, and the lightmap
// samplers of its texture slots that name one of the mesh's textures.
EffectParameterMask MakeBatchMask(const QXMeshBatch& batch, int32_t textureCount)
{
    EffectParameterMask mask;
    mask.Set(kBufferBatchType);
    mask.Set(kBufferLightsType);
    mask.Set(kBufferMeshBatchType);
    if (IndexIn(batch.mTextureIndices.mIndex[0], textureCount))
        mask.Set(kLightMapSamplerType);
    if (IndexIn(batch.mTextureIndices.mIndex[1], textureCount))
        mask.Set(kStaticShadowSamplerType);
    return mask;
}

uint32_t LayoutOf(EffectParameterLayout& layout, const EffectParameterMask& mask)
{
    for (int32_t& offset : layout.offsets)
        offset = -1;
    return EffectParameterGroup::ComputeLayout(layout, mask);
}

inline uint32_t AlignUp(uint32_t value, uint32_t alignment)
{
    return alignment > 1 ? (value + alignment - 1) / alignment * alignment : value;
}

// Sizes the level's triangle sets to its batches and places their parameter groups in the
// level's block, set 0 first, batches in order.
void SetupLODInstance(MeshLODInstance& instance, const QXMeshLOD& lod, int32_t textureCount)
{
    instance.mBoundingSphere = lod.mBoundingSphere;
    instance.mBoundingBox = lod.mBoundingBox;
    instance.mVertexStateIndex = static_cast<int32_t>(lod.mVertexStateIndex);
    instance.mBoneNames = lod.mBones;

    EffectParameterLayout layout;
    uint32_t totalWords = 0;
    uint32_t maxAlignment = 1;
    for (int32_t s = 0; s < 2; ++s)
    {
        DCArray<MeshTriangleSetInstance>& sets = instance.mTriangleSets[s];
        if (!sets.Resize(lod.mBatches[s].GetSize()))
            sets.Truncate(0);
        for (int32_t b = 0; b < sets.GetSize(); ++b)
        {
            MeshTriangleSetInstance& set = sets[b];
            set.mParameterMask = MakeBatchMask(lod.mBatches[s][b], textureCount);
            set.mParameters = EffectParameterGroup();
            const uint32_t bytes = LayoutOf(layout, set.mParameterMask);
            const uint32_t alignment = layout.maxAlignment > 0 ? layout.maxAlignment : 1;
            totalWords = AlignUp(totalWords, alignment) + bytes / 4;
            maxAlignment = alignment > maxAlignment ? alignment : maxAlignment;
        }
    }
    if (totalWords == 0 || !instance.mParameterData.Assign(totalWords * 4, nullptr, 4 * maxAlignment))
    {
        instance.mParameterData.Clear();
        return;
    }
    auto* block = static_cast<uint32_t*>(instance.mParameterData.mpData);
    uint32_t offset = 0;
    for (DCArray<MeshTriangleSetInstance>& sets : instance.mTriangleSets)
        for (int32_t b = 0; b < sets.GetSize(); ++b)
        {
            MeshTriangleSetInstance& set = sets[b];
            const uint32_t bytes = LayoutOf(layout, set.mParameterMask);
            offset = AlignUp(offset, layout.maxAlignment > 0 ? layout.maxAlignment : 1);
            set.mParameters.BuildHeaders(block + offset, layout);
            offset += bytes / 4;
        }
}
} // namespace MeshInstanceDetail

void RenderObject_Mesh::SetupMeshInstance(MeshInstance& instance, RenderFrameUpdateList*, Set<const void*>* pOwnerSet)
{
    using namespace MeshInstanceDetail;
    if (instance.mbSetUp)
        return;
    instance.mbVisible = true;
    const Handle<PropertySet> hAgentProps = GetAgentPropsHandle();
    instance.mhSceneProperties = hAgentProps;

    D3DMesh* mesh = PeekMesh(instance.mhD3DMesh);
    if (mesh == nullptr)
        return;
    const QXMeshData& data = mesh->mMeshData;
    instance.mbDeformable = (data.mFlags.mFlags & kMeshFlagDeformable) != 0;
    instance.mBoundingSphere = data.mBoundingSphere;
    instance.mBoundingBox = data.mBoundingBox;

    PropertySet* agentProps = hAgentProps.GetObject();
    instance.mhMeshProperties = mesh->mhMeshProperties;
    if (agentProps != nullptr)
    {
        agentProps->AddParent(mesh->mhMeshProperties, false, false, false, false);
        const Symbol key = MakeMeshPropertyKey(data.mPropertyKeyBase, "Visible");
        if (FunctionBase* delegate = NewMeshKeyDelegate<MeshInstance, bool>(&instance, &MeshInstance::SetVisible))
            if (!agentProps->AddKeyCallback(key, delegate))
                delete delegate;
        if (pOwnerSet != nullptr)
            pOwnerSet->insert(static_cast<const void*>(&instance));
    }

    if (const int32_t invalid = CountInvalidIndices(data))
        EngineLog(LogLevel::Report, "Render",
                  "Mesh \"%s\": %d material, palette, transform, texture or vertex-state indices name nothing; "
                  "those batches and levels are not drawn\n",
                  mesh->mName.c_str(), invalid);

    if (!instance.mLODs.Resize(data.mLODs.GetSize()))
        instance.mLODs.Truncate(0);
    for (int32_t l = 0; l < instance.mLODs.GetSize(); ++l)
        SetupLODInstance(instance.mLODs[l], data.mLODs[l], data.mTextures.GetSize());

    if (FunctionBase* delegate = new MeshChangedDelegate(this))
        if (!mesh->mUnloadCallbacks.AddCallback(delegate))
            delete delegate;
    instance.mbSetUp = true;
}

void RenderObject_Mesh::ReleaseMeshInstance(MeshInstance& instance)
{
    using namespace MeshInstanceDetail;
    if (D3DMesh* mesh = PeekMesh(instance.mhD3DMesh))
    {
        const MeshChangedDelegate pattern(this);
        mesh->mUnloadCallbacks.RemoveCallback(&pattern);
    }
    for (int32_t l = 0; l < instance.mLODs.GetSize(); ++l)
        for (DCArray<MeshTriangleSetInstance>& sets : instance.mLODs[l].mTriangleSets)
        {
            for (int32_t b = 0; b < sets.GetSize(); ++b)
                sets[b].ReleaseBatchBufferRef();
            sets.Truncate(0);
        }

    const Handle<PropertySet> hMeshProps = instance.mhMeshProperties;
    const Handle<PropertySet> hSceneProps = instance.mhSceneProperties;
    instance.mhMeshProperties.Clear();
    instance.mhSceneProperties.Clear();
    if (PropertySet* agentProps = mpAgent ? mpAgent->GetAgentProps() : nullptr)
        agentProps->RemoveAllCallbacks(static_cast<const void*>(&instance), Symbol());
    if (PropertySet* sceneProps = hSceneProps.GetObject())
        if (!hMeshProps.IsNull())
            sceneProps->RemoveParent(hMeshProps, 0, false);

    instance.mLODs.Truncate(0);
    instance.mVertexStates.Truncate(0);
    instance.mTextureInstanceIndices.Truncate(0);
    instance.mMaterialInstanceIndices.Truncate(0);
    instance.mVertexAnimationInstances.Truncate(0);
    instance.mBonePaletteInstances.Truncate(0);
    instance.mhBoneMapSkeleton.Clear();
    instance.mCPUSkinning.mBoneMap = DCArray<int32_t>();
    instance.mCPUSkinning.mpOutputBuffer = Ptr<QXGFXResource>();
    instance.mCPUSkinning.mSkinState = 0;
    instance.mbDeformable = false;
    instance.mbSetUp = false;
}

void RenderObject_Mesh::OnMeshChanged(D3DMesh* pMesh)
{
    bool released = false;
    for (int32_t i = 0; i < mMeshInstanceList.GetSize(); ++i)
    {
        MeshInstance& instance = mMeshInstanceList[i];
        if (pMesh == nullptr || MeshInstanceDetail::PeekMesh(instance.mhD3DMesh) != pMesh)
            continue;
        ReleaseMeshInstance(instance);
        released = true;
    }
    if (!released)
        return;
    ClearMaterialInstances();
    mbPreparedToDraw = false;
    SetRenderDirty(MeshInstanceDetail::kDirtyAll, kDirtyLevel);
}
