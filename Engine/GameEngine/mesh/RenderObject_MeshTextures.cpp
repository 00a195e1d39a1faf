// The mesh render object's textures: overrides by name and by key, the scene lightmaps of its
// mesh instances, and the texture-instance records that cache a texture while it is loaded.

#include "core/memory/PooledAllocation.h"
#include "core/object/FunctionBase.h"
#include "mesh/RenderObject_Mesh.h"
#include "render/MeshSceneLightmapData.h"
#include "render/QXTexture.h"

namespace MeshTextureDetail
{
constexpr uint32_t kDirtyTextures = 0x100;

// The texture's "going" listener of one texture instance: the texture calls its listeners with
// itself as the argument.
class TextureUnloadDelegate final : public FunctionBase
{
public:
    explicit TextureUnloadDelegate(MeshTextureInstance* pInstance) noexcept : mpInstance(pInstance) {}

    bool Equals(const FunctionBase* pOther) const override
    {
        const auto* other = dynamic_cast<const TextureUnloadDelegate*>(pOther);
        return other != nullptr && other->mpInstance == mpInstance;
    }
    void* GetObject() const override { return mpInstance; }
    MetaClassDescription* GetArgumentDescription() const override { return GetMetaClassDescription<QXTexture>(); }
    void Call(const void*) override { OnTextureInstanceUnloaded(*mpInstance); }
    void Call(const void*, MetaClassDescription*) override { OnTextureInstanceUnloaded(*mpInstance); }

    POOLED_ALLOCATION("MethodComplexImpl")

    MeshTextureInstance* mpInstance;
};
} // namespace MeshTextureDetail

void RenderObject_Mesh::OverrideTexture(const Handle<QXTexture>& hTexture, Symbol textureName)
{
    mTextureOverrides[textureName] = hTexture;
    SetRenderDirty(MeshTextureDetail::kDirtyTextures, kDirtyLevel);
}

void RenderObject_Mesh::OverrideAllTextures(const Handle<QXTexture>& hTexture, int32_t key)
{
    mTextureKeyOverrides[key] = hTexture;
    SetRenderDirty(MeshTextureDetail::kDirtyTextures, kDirtyLevel);
}

void RenderObject_Mesh::RestoreAllTextures()
{
    mTextureOverrides.clear();
    mTextureKeyOverrides.clear();
    SetRenderDirty(MeshTextureDetail::kDirtyTextures, kDirtyLevel);
}

void RenderObject_Mesh::SetTextureOverrides(const Map<String, String>& overrides)
{
    // Names the map leaves out keep their overrides: only RestoreAllTextures drops them all.
    for (const auto& entry : overrides)
    {
        mTextureOverrides[Symbol(entry.first)] = Handle<QXTexture>::HandleFromName(Symbol(entry.second));
        SetRenderDirty(MeshTextureDetail::kDirtyTextures, kDirtyLevel);
    }
}

void RenderObject_Mesh::SetSceneLightmapData(const MeshSceneLightmapData& data)
{
    // Mesh instances exist only once the object is prepared; the render announces the key again
    // after a quality change.
    if (!mbPreparedToDraw)
        return;
    const int32_t qualityClass = mQualityLevel == 0 ? 0 : mQualityLevel == 1 ? 1 : 2;
    for (int32_t i = 0; i < mMeshInstanceList.GetSize(); ++i)
    {
        MeshInstance& instance = mMeshInstanceList[i];
        instance.mbHasLightmap = false;
        instance.mLightmapScale = kDefaultLightmapScale;
        for (Handle<QXTexture>& lightmap : instance.mhLightmapTextures)
            lightmap.Clear();
    }
    for (int32_t e = 0; e < data.mEntries.GetSize(); ++e)
    {
        const MeshSceneLightmapData::Entry& entry = data.mEntries[e];
        if (entry.mLightQuality != qualityClass)
            continue;
        for (int32_t i = 0; i < mMeshInstanceList.GetSize(); ++i)
        {
            MeshInstance& instance = mMeshInstanceList[i];
            if (instance.mhD3DMesh.GetObjectName() != entry.mMeshName)
                continue;
            instance.mbHasLightmap = true;
            for (int32_t t = 0; t < 3; ++t)
                instance.mhLightmapTextures[t] = entry.mhTexture[t];
            if (const QXTexture* texture = instance.mhLightmapTextures[0].GetObject())
                instance.mLightmapScale = texture->mHDRLightmapScale;
            break;
        }
    }
    SetRenderDirty(0x22, kDirtyLevel);
}

QXTexture* GetTextureInstanceTexture(MeshTextureInstance& instance)
{
    if (instance.mpTexture != nullptr)
    {
        instance.mhTexture.GetObject(); // keeps the record's frame stamp current
        return instance.mpTexture;
    }
    QXTexture* texture = instance.mhTexture.GetObject();
    if (texture == nullptr)
        return nullptr;
    auto* delegate = new MeshTextureDetail::TextureUnloadDelegate(&instance);
    if (delegate == nullptr || !texture->mReleaseListeners.AddCallback(delegate))
    {
        // Without a listener the cache could outlive the texture: answer it uncached.
        delete delegate;
        return texture;
    }
    instance.mpTexture = texture;
    return texture;
}

void OnTextureInstanceUnloaded(MeshTextureInstance& instance)
{
    // The texture empties its listener ring itself after calling it.
    instance.mpTexture = nullptr;
    if (RenderObject_Mesh* owner = instance.mpOwner)
        owner->SetRenderDirty(0x04, RenderObject_Mesh::kDirtyLevel);
}

void ReleaseTextureInstance(MeshTextureInstance& instance)
{
    if (instance.mpTexture != nullptr)
    {
        instance.mpTexture->mReleaseListeners.RemoveCallbacksOfObject(&instance);
        instance.mpTexture = nullptr;
    }
    instance.mhTexture.Clear();
    instance.mpOwner = nullptr;
}
