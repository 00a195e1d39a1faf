#include "scene/light/EnvLightShadowCaches.h"

#include "render/QXRenderResource.h"
#include "scene/light/EnvLightShadowCache.h"

EnvLightLocalShadowCache::~EnvLightLocalShadowCache()
{
    // The slot list of the cache links this slot: it must not outlive the light.
    EnvLightShadowCache::Get().FreeSlot(mSlot);
    QXRenderResource::Release(mpShadowTexture);
    mpShadowTexture = nullptr;
}

void EnvLightLocalShadowCache::Reset(bool bFull)
{
    mFrameKeys.clear();
    mFrameCount = 0;
    if (!bFull)
        return;
    mCachedKeys.clear();
    mCachedCount = 0;
    QXRenderResource::Release(mpShadowTexture);
    mpShadowTexture = nullptr;
}

EnvLightCascadeShadowCache::~EnvLightCascadeShadowCache()
{
    for (ShadowCacheSlot& slot : mCascadeSlots)
        EnvLightShadowCache::Get().FreeSlot(slot);
}
