// The texture instances of the mesh render object: one per distinct {texture type, texture} pair
// over all its meshes, with the union of the bounds of every use and the largest area ratio, and
// each mesh instance's map from its mesh's textures to them.

#include "mesh/RenderObject_Mesh.h"
#include "properties/PropertySet.h"
#include "scene/agent/Agent.h"

namespace MeshTextureUpdateDetail
{
constexpr uint32_t kDirtyTextures = 0x4;
} // namespace MeshTextureUpdateDetail

void RenderObject_Mesh::BuildTextureInstances(Set<const void*>*)
{
    ClearTextureInstances();
    for (int32_t i = 0; i < mMeshInstanceList.GetSize(); ++i)
    {
        MeshInstance& instance = mMeshInstanceList[i];
        HandleObjectInfo* record = instance.mhD3DMesh.GetHandleObjectInfo();
        D3DMesh* mesh = record != nullptr ? static_cast<D3DMesh*>(record->GetObject()) : nullptr;
        if (mesh == nullptr)
            continue;
        const DCArray<QXMeshTexture>& textures = mesh->mMeshData.mTextures;
        if (!instance.mTextureInstanceIndices.Resize(textures.GetSize()))
        {
            instance.mTextureInstanceIndices.Truncate(0);
            continue;
        }
        for (int32_t t = 0; t < textures.GetSize(); ++t)
            instance.mTextureInstanceIndices[t] = FindOrAddTextureInstance(textures[t]);
    }
    SetRenderDirty(MeshTextureUpdateDetail::kDirtyTextures, kDirtyLevel);
}

int32_t RenderObject_Mesh::FindOrAddTextureInstance(const QXMeshTexture& texture)
{
    for (int32_t i = 0; i < mTextureInstances.GetSize(); ++i)
    {
        TextureInstance& entry = mTextureInstances[i];
        if (entry.mTextureType != texture.mTextureType || !(entry.mhTexture == texture.mhTexture))
            continue;
        entry.mBoundingBox.MergeBox(texture.mBoundingBox);
        entry.mBoundingSphere.Merge(texture.mBoundingSphere);
        if (texture.mMaxObjAreaPerUVArea > entry.mMaxObjAreaPerUVArea)
            entry.mMaxObjAreaPerUVArea = texture.mMaxObjAreaPerUVArea;
        return i;
    }
    TextureInstance* entry = mTextureInstances.AddDefault();
    if (entry == nullptr)
        return -1;
    entry->mpOwner = this;
    entry->mhTexture = texture.mhTexture;
    entry->mBoundingBox = texture.mBoundingBox;
    entry->mBoundingSphere = texture.mBoundingSphere;
    entry->mMaxObjAreaPerUVArea = texture.mMaxObjAreaPerUVArea;
    entry->mTextureType = texture.mTextureType;
    return mTextureInstances.GetSize() - 1;
}

void RenderObject_Mesh::ClearTextureInstances()
{
    PropertySet* agentProps = mpAgent ? mpAgent->GetAgentProps() : nullptr;
    for (int32_t i = 0; i < mTextureInstances.GetSize(); ++i)
    {
        TextureInstance& entry = mTextureInstances[i];
        if (agentProps != nullptr)
            agentProps->RemoveAllCallbacks(static_cast<const void*>(&entry), Symbol());
        // Leaves the texture's listeners, releases the handle and forgets the owner.
        ReleaseTextureInstance(entry);
    }
    mTextureInstances.Truncate(0);
}
