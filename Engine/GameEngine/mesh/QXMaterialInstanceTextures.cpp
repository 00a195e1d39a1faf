// The sixteen texture slots of a material instance: which texture each shows (toon ramp, override,
// key texture, default), the cache of that choice and the change callback that clears it, and the
// owner's texture overrides.

#include "core/memory/PooledAllocation.h"
#include "core/object/FunctionBase.h"
#include "mesh/QXMaterialInstance.h"
#include "render/QXTexture.h"
#include "render/StaticRenderResources.h"

namespace MaterialInstanceTexturesDetail
{
// The change callback a material instance puts on each texture it caches (one per texture, however
// many of its slots show it): the texture calls it with itself when it changes or goes, then empties
// its ring.
class MaterialTextureChangeDelegate final : public FunctionBase
{
public:
    explicit MaterialTextureChangeDelegate(QXMaterialInstance* pInstance) noexcept : mpInstance(pInstance) {}

    bool Equals(const FunctionBase* pOther) const override
    {
        const auto* other = dynamic_cast<const MaterialTextureChangeDelegate*>(pOther);
        return other != nullptr && other->mpInstance == mpInstance;
    }
    void* GetObject() const override { return mpInstance; }
    MetaClassDescription* GetArgumentDescription() const override { return GetMetaClassDescription<QXTexture>(); }
    void Call(const void* pArg) override { Forget(static_cast<const QXTexture*>(pArg)); }
    void Call(const void* pArg, MetaClassDescription*) override { Forget(static_cast<const QXTexture*>(pArg)); }

    POOLED_ALLOCATION("MethodComplexImpl")

private:
    void Forget(const QXTexture* pTexture) const
    {
        for (QXMaterialInstance::TextureSlot& slot : mpInstance->mTextures)
            if (slot.mpTexture == pTexture)
                slot.mpTexture = nullptr;
        mpInstance->mFlags |= QXMaterialInstance::kFlagTexturesChanged;
    }

    QXMaterialInstance* mpInstance;
};

bool IsReady(const QXTexture* pTexture)
{
    return pTexture != nullptr && !pTexture->IsEmpty();
}
} // namespace MaterialInstanceTexturesDetail

using namespace MaterialInstanceTexturesDetail;

void QXMaterialInstance::ReleaseCachedTexture(int32_t slot)
{
    QXTexture* texture = mTextures[slot].mpTexture;
    if (texture == nullptr)
        return;
    mTextures[slot].mpTexture = nullptr;
    for (const TextureSlot& other : mTextures)
        if (other.mpTexture == texture)
            return; // another slot still shows it: the callback stays
    texture->mReleaseListeners.RemoveCallbacksOfObject(this);
}

void QXMaterialInstance::ResetTextureSlots()
{
    for (int32_t slot = 0; slot < kTextureSlotCount; ++slot)
    {
        ReleaseCachedTexture(slot);
        mTextures[slot] = TextureSlot();
    }
}

void QXMaterialInstance::ResetKeyTextures()
{
    for (TextureSlot& slot : mTextures)
        slot.mhKeyTexture.Clear();
}

QXTexture* QXMaterialInstance::ResolveTexture(int32_t slot, RenderFrameUpdateList* pList)
{
    if (slot < 0 || slot >= kTextureSlotCount)
        return nullptr;
    TextureSlot& entry = mTextures[slot];
    if (entry.mpTexture != nullptr)
        return entry.mpTexture;
    QXTexture* texture = nullptr;
    if (entry.mToonCount > 0)
    {
        texture = GetToonTexture(pList, entry.mToonCount);
    }
    else
    {
        for (const Handle<QXTexture>* handle : {&entry.mhOverrideTexture, &entry.mhKeyTexture, &entry.mhDefaultTexture})
        {
            QXTexture* candidate = handle->IsNull() ? nullptr : handle->GetObject();
            if (IsReady(candidate))
            {
                texture = candidate;
                break;
            }
        }
    }
    if (texture == nullptr)
        return entry.mpTexture;
    bool listening = false;
    for (const TextureSlot& other : mTextures)
        listening = listening || other.mpTexture == texture;
    if (!listening)
    {
        auto* callback = new MaterialTextureChangeDelegate(this);
        if (callback == nullptr || !texture->mReleaseListeners.AddCallback(callback))
        {
            // Without a callback the cache could outlive the texture: answer it uncached.
            delete callback;
            return texture;
        }
    }
    entry.mpTexture = texture;
    return texture;
}

void QXMaterialInstance::ApplyTextureOverrides(const QXMaterialTextureOverrides& overrides)
{
    const bool byName = overrides.mpByName != nullptr && !overrides.mpByName->empty();
    const bool byRole = overrides.mpByRole != nullptr && !overrides.mpByRole->empty();
    for (int32_t slot = 0; slot < kTextureSlotCount; ++slot)
    {
        TextureSlot& entry = mTextures[slot];
        Handle<QXTexture> candidate;
        if (byName && !entry.mhDefaultTexture.IsNull())
        {
            auto found = overrides.mpByName->find(entry.mhDefaultTexture.GetObjectName());
            if (found != overrides.mpByName->end())
                candidate = found->second;
        }
        if (byRole)
        {
            for (int32_t role = 0; role <= 12; ++role)
            {
                if ((entry.mTextureFlags & (1u << role)) == 0)
                    continue;
                auto found = overrides.mpByRole->find(role);
                if (found != overrides.mpByRole->end())
                {
                    candidate = found->second;
                    break;
                }
            }
        }
        if (candidate == entry.mhOverrideTexture)
            continue;
        ReleaseCachedTexture(slot);
        entry.mhOverrideTexture = candidate;
        mFlags |= kFlagTexturesChanged;
    }
}
