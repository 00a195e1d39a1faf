// The material instances of the mesh render object: one per distinct material over all its meshes,
// each mesh instance's map to them, the layout of their parameter blocks in the object's material
// GPU buffer and CPU storage, the material property sets hung under the agent's set, and the flags
// the draws read from them.

#include "mesh/QXMaterialInstance.h"
#include "mesh/RenderObject_Mesh.h"
#include "properties/PropertySet.h"
#include "render/QXGFXVertexState.h"
#include "render/materials/QXMaterialData.h"
#include "scene/agent/Agent.h"

namespace MeshMaterialDetail
{
constexpr int32_t kFirstMaterialBufferType = 26; // BufferMaterialVertex, Pixel, Geometry, Compute
constexpr uint32_t kBlockStepWords = 64;
constexpr uint32_t kInstanceDirtyBits = 0x1FE000; // bits 13 to 20: everything is pushed again
constexpr uint32_t kLinePassFlag = 0x800;
constexpr uint32_t kShaderInputKindBit = 1u << 16;
constexpr uint32_t kMaterialBufferUsage = 1;

inline uint32_t RoundUp(uint32_t value, uint32_t step)
{
    return (value + step - 1) / step * step;
}

inline D3DMesh* PeekMesh(const Handle<D3DMesh>& handle)
{
    HandleObjectInfo* record = handle.GetHandleObjectInfo();
    return record != nullptr ? static_cast<D3DMesh*>(record->GetObject()) : nullptr;
}

// The material the instance draws with: the one it is set up for, else the one it asks for.
inline const Handle<PropertySet>& MaterialOf(const QXMaterialInstance& material)
{
    return material.mhAppliedMaterial.IsNull() ? material.mhMaterial : material.mhAppliedMaterial;
}

void SetLineVertexLayout(MeshLODInstance& lod, bool lines)
{
    if (!lines)
    {
        lod.mLineVertexAttributeCount = 0;
        lod.mLineVertexAttributeHash = 0;
        return;
    }
    // Position and the line parameters of the generated line vertices.
    const GFXPlatformVertexAttributeDesc descs[2] = {{6, 0, 0}, {4, 6, 7}};
    for (int32_t i = 0; i < 2; ++i)
    {
        lod.mLineVertexLayout[i].mFormat = static_cast<int32_t>(descs[i].mFormat);
        lod.mLineVertexLayout[i].mSemantic = static_cast<int32_t>(descs[i].mAttribute);
        lod.mLineVertexLayout[i].mSemanticIndex = static_cast<int32_t>(descs[i].mAttributeIndex);
    }
    lod.mLineVertexAttributeCount = 2;
    lod.mLineVertexAttributeHash = HashVertexAttributes(descs, 2);
}
} // namespace MeshMaterialDetail

bool RenderObject_Mesh::IsConstantAlphaBlended() const
{
    const float alpha = mAlphaMultiply * mAlphaStreamValue;
    return mbConstantAlpha && alpha >= 0.0f && alpha < 1.0f;
}

int32_t RenderObject_Mesh::ResolveLightEnvGroup(int32_t materialGroup) const
{
    const int32_t group = materialGroup == kLightEnvGroupDefault ? mEnvLightGroup.mVal : materialGroup;
    if (group == kLightEnvGroupNone)
        return kLightEnvGroupNone;
    return group < 0 ? 0 : group > kLightEnvGroupAmbient ? kLightEnvGroupAmbient : group;
}

void RenderObject_Mesh::BuildMaterialInstances(RenderFrameUpdateList*)
{
    using MeshMaterialDetail::PeekMesh;
    ClearMaterialInstances();
    // Material instances are bound by address (key callbacks, the compiled material's list): the
    // list must not move while it fills.
    int32_t total = 0;
    for (int32_t i = 0; i < mMeshInstanceList.GetSize(); ++i)
        if (const D3DMesh* mesh = PeekMesh(mMeshInstanceList[i].mhD3DMesh))
            total += mesh->mMeshData.mMaterials.GetSize();
    if (mMaterialInstances.mCapacity < total)
        mMaterialInstances.AddCapacity(total - mMaterialInstances.mCapacity);

    const Handle<PropertySet> hAgentProps = GetAgentPropsHandle();
    for (int32_t i = 0; i < mMeshInstanceList.GetSize(); ++i)
    {
        MeshInstance& instance = mMeshInstanceList[i];
        const D3DMesh* mesh = PeekMesh(instance.mhD3DMesh);
        if (mesh == nullptr)
            continue;
        const DCArray<QXMeshMaterial>& materials = mesh->mMeshData.mMaterials;
        instance.mMaterialInstanceIndices.Truncate(0);
        if (!instance.mMaterialInstanceIndices.Resize(materials.GetSize()))
            continue;
        for (int32_t j = 0; j < materials.GetSize(); ++j)
            instance.mMaterialInstanceIndices[j] = 0;
        for (int32_t j = 0; j < materials.GetSize(); ++j)
            instance.mMaterialInstanceIndices[j] = FindOrAddMaterialInstance(hAgentProps, materials[j]);
    }
}

int32_t RenderObject_Mesh::FindOrAddMaterialInstance(const Handle<PropertySet>& hAgentProps,
                                                     const QXMeshMaterial& material)
{
    for (int32_t i = 0; i < mMaterialInstances.GetSize(); ++i)
        if (mMaterialInstances[i].mhDefaultMaterial == material.mhMaterial)
            return i;
    // Only within the reserved capacity: a growth would move instances that are bound by address.
    if (mMaterialInstances.GetSize() >= mMaterialInstances.mCapacity)
        return -1;
    QXMaterialInstance* instance = mMaterialInstances.AddDefault();
    if (instance == nullptr)
        return -1;
    instance->mpOwner = this;
    instance->mhOwnerProps = hAgentProps;
    instance->mBaseMaterialName = material.mBaseMaterialName;
    instance->mLegacyRenderTextureProperty = material.mLegacyRenderTextureProperty;
    instance->mhDefaultMaterial = material.mhMaterial;
    instance->mhMaterial = material.mhMaterial;
    instance->mBoundingBox = material.mBoundingBox;
    instance->mBoundingSphere = material.mBoundingSphere;
    instance->Setup(QXMaterialSetupRequest{GetMaterialVariant(), IsConstantAlphaBlended(), false, false},
                    QXMaterialTextureOverrides{&mTextureOverrides, &mTextureKeyOverrides});
    return mMaterialInstances.GetSize() - 1;
}

void RenderObject_Mesh::ClearMaterialInstances()
{
    for (int32_t i = 0; i < mMaterialInstances.GetSize(); ++i)
        mMaterialInstances[i].Teardown();
    if (PropertySet* sceneProps = mpAgent ? mpAgent->GetAgentProps() : nullptr)
        for (const Handle<PropertySet>& parent : mPropertySetParents)
            sceneProps->RemoveParent(parent, 0, false);
    mMaterialInstances.Truncate(0);
    mPropertySetParents.clear();
}

void RenderObject_Mesh::SetupMaterialParameters(RenderFrameUpdateList*, PropertySet* pSceneProps,
                                                Set<const void*>* pOwnerSet)
{
    using namespace MeshMaterialDetail;
    const int32_t count = mMaterialInstances.GetSize();

    // 1. Block offsets in the GPU buffer, extra-word offsets, and the parameter groups' sizes.
    uint32_t gpuWords = 0;
    uint32_t extraWords = 0;
    uint32_t groupBytes = 0;
    uint32_t groupAlignment = 1;
    DCArray<uint32_t> extraOffsets;
    DCArray<uint32_t> groupOffsets;
    extraOffsets.Resize(count);
    groupOffsets.Resize(count);
    EffectParameterLayout layout;
    for (int32_t i = 0; i < count && i < extraOffsets.GetSize() && i < groupOffsets.GetSize(); ++i)
    {
        QXMaterialInstance& material = mMaterialInstances[i];
        for (QXMaterialInstance::StageData& stage : material.mStageData)
        {
            stage.mOffset = gpuWords;
            gpuWords += RoundUp(stage.mSize, kBlockStepWords);
        }
        extraOffsets[i] = extraWords;
        extraWords += material.mExtraData.mSize;
        for (int32_t& offset : layout.offsets)
            offset = -1;
        const uint32_t bytes = EffectParameterGroup::ComputeLayout(layout, material.mParameterTypes);
        const uint32_t alignment = layout.maxAlignment > 0 ? layout.maxAlignment * 4 : 4;
        groupBytes = RoundUp(groupBytes, alignment);
        groupOffsets[i] = groupBytes;
        groupBytes += bytes;
        groupAlignment = alignment > groupAlignment ? alignment : groupAlignment;
    }

    // 2. A new GPU buffer for every block.
    Ptr<QXEffectParameterBuffer> gpuBuffer(new (std::nothrow) QXEffectParameterBuffer);
    if (gpuBuffer)
        gpuBuffer->SetSize(gpuWords, kMaterialBufferUsage);
    mpMaterialUniformBuffer = Ptr<QXGFXResource>(gpuBuffer.Get());

    // 3. The mask starts over from the object's own groups.
    mEnvLightShadowGroupMask = mEnvLightShadowCastGroups.mFlags.mFlags;

    // 4. CPU storage: the groups, the mirror of the GPU blocks, the extra words.
    const uint32_t mirrorStart = RoundUp(groupBytes, groupAlignment);
    const uint32_t extraStart = mirrorStart + gpuWords * 4;
    const uint32_t storageBytes = extraStart + extraWords * 4;
    const bool stored = storageBytes > 0 && extraOffsets.GetSize() == count && groupOffsets.GetSize() == count &&
                        mMaterialParameterData.Assign(storageBytes, nullptr, groupAlignment < 8 ? 8 : groupAlignment);
    if (!stored)
        mMaterialParameterData.Clear();
    auto* storage = static_cast<uint8_t*>(mMaterialParameterData.mpData);

    // 5. Each instance's blocks, group and bindings.
    Set<Handle<PropertySet>> collected;
    uint32_t inputs[2] = {0, 0};
    for (int32_t i = 0; i < count; ++i)
    {
        QXMaterialInstance& material = mMaterialInstances[i];
        if (stored)
        {
            for (QXMaterialInstance::StageData& stage : material.mStageData)
                stage.mpData = reinterpret_cast<float*>(storage + mirrorStart) + stage.mOffset;
            material.mExtraData.mpData = reinterpret_cast<float*>(storage + extraStart) + extraOffsets[i];
            for (int32_t& offset : layout.offsets)
                offset = -1;
            EffectParameterGroup::ComputeLayout(layout, material.mParameterTypes);
            material.mParameters.BuildHeaders(reinterpret_cast<uint32_t*>(storage + groupOffsets[i]), layout);
        }
        else
        {
            for (QXMaterialInstance::StageData& stage : material.mStageData)
                stage.mpData = nullptr;
            material.mExtraData.mpData = nullptr;
            material.mParameters = EffectParameterGroup();
        }
        for (int32_t j = 0; j < QXMaterialInstance::kStageCount; ++j)
            if (material.mParameterTypes.Test(static_cast<uint32_t>(kFirstMaterialBufferType + j)))
                material.mParameters.SetBuffer(kFirstMaterialBufferType + j, gpuBuffer.Get(),
                                               material.mStageData[j].mOffset);
        if (pOwnerSet != nullptr)
            pOwnerSet->insert(static_cast<const void*>(&material));
        const Handle<PropertySet>& hMaterial = MaterialOf(material);
        if (hMaterial.GetObject() != nullptr)
        {
            collected.insert(hMaterial);
            if (const QXMaterialData* data = material.mpMaterialData)
                if (material.mVariant >= 0 && material.mVariant < QXMaterialData::kVariantCount)
                {
                    inputs[0] |= data->mCompiled[material.mVariant].mShaderInputs.mWords[0];
                    inputs[1] |= data->mCompiled[material.mVariant].mShaderInputs.mWords[1];
                }
        }
        material.PushAllKeyValues();
        if ((material.mFlags & QXMaterialInstance::kFlagCastsShadows) != 0)
        {
            const int32_t group = ResolveLightEnvGroup(material.mLightEnvGroup);
            if (group != kLightEnvGroupNone)
                mEnvLightShadowGroupMask |= 1u << group;
        }
        material.mFlags |= kInstanceDirtyBits;
    }

    // 6. The agent's set inherits exactly the materials in use.
    for (auto it = mPropertySetParents.begin(); it != mPropertySetParents.end();)
    {
        if (collected.find(*it) != collected.end())
        {
            ++it;
            continue;
        }
        if (pSceneProps != nullptr)
            pSceneProps->RemoveParent(*it, 0, false);
        it = mPropertySetParents.erase(it);
    }
    for (const Handle<PropertySet>& hMaterial : collected)
    {
        if (mPropertySetParents.find(hMaterial) != mPropertySetParents.end())
            continue;
        if (pSceneProps != nullptr)
            pSceneProps->AddParent(hMaterial, false, false, false, false);
        mPropertySetParents.insert(hMaterial);
    }

    // 7. Material flags, and the generated-line layout of meshes with a line material.
    mMaterialFlags = 0;
    for (int32_t m = 0; m < mMeshInstanceList.GetSize(); ++m)
    {
        MeshInstance& instance = mMeshInstanceList[m];
        instance.mMaterialFlags = 0;
        for (int32_t j = 0; j < instance.mMaterialInstanceIndices.GetSize(); ++j)
        {
            const int32_t index = instance.mMaterialInstanceIndices[j];
            if (index >= 0 && index < count)
                instance.mMaterialFlags |= mMaterialInstances[index].mMaterialPasses;
        }
        mMaterialFlags |= instance.mMaterialFlags;
        const bool lines = (instance.mMaterialFlags & kLinePassFlag) != 0;
        for (int32_t l = 0; l < instance.mLODs.GetSize(); ++l)
            SetLineVertexLayout(instance.mLODs[l], lines);
    }

    // 8. The shader-input bit the object's kind tells the scene.
    SetKindBit(0, (inputs[0] & kShaderInputKindBit) != 0);
}

void RenderObject_Mesh::RefreshMaterials(RenderFrameUpdateList* pUpdateList, bool force)
{
    PropertySet* sceneProps = mpAgent ? mpAgent->GetAgentProps() : nullptr;
    bool changed = false;
    if (force && !mPropertySetParents.empty())
    {
        if (sceneProps != nullptr)
            for (const Handle<PropertySet>& parent : mPropertySetParents)
                sceneProps->RemoveParent(parent, 0, false);
        mPropertySetParents.clear();
        changed = true;
    }
    for (int32_t i = 0; i < mMaterialInstances.GetSize(); ++i)
        changed |= mMaterialInstances[i].Setup(
            QXMaterialSetupRequest{GetMaterialVariant(), IsConstantAlphaBlended(), false, force},
            QXMaterialTextureOverrides{&mTextureOverrides, &mTextureKeyOverrides});
    if (!changed)
        return;
    Set<const void*> owners;
    SetupMaterialParameters(pUpdateList, sceneProps, &owners);
    if (sceneProps != nullptr)
        sceneProps->CallAllCallbacksOfFunction(owners);
    AssignLightEnvironments();
}

bool RenderObject_Mesh::UpdateMaterialInstances(int32_t index)
{
    const int32_t count = mMaterialInstances.GetSize();
    if (index >= 0 && index < count)
        mMaterialInstances[index].Teardown();
    if (index == count - 1)
        mMaterialInstances.Truncate(0);
    return index + 1 >= count;
}
