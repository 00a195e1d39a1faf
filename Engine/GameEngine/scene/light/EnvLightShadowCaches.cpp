#include "scene/light/EnvLightShadowCaches.h"

#include <algorithm>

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
    mStaticKeys.clear();
    mDynamicKeys.clear();
    mStaticFlags = 0;
    mDynamicFlags = 0;
    mSkippedFrames = 0;
    QXRenderResource::Release(mpShadowTexture);
    mpShadowTexture = nullptr;
}

EnvLightCascadeShadowCache::~EnvLightCascadeShadowCache()
{
    for (ShadowCacheSlot& slot : mCascadeSlots)
        EnvLightShadowCache::Get().FreeSlot(slot);
}

bool EnvLightLocalShadowCache::HasKey(const std::vector<uint64_t>& keys, uint64_t key)
{
    return std::binary_search(keys.begin(), keys.end(), key);
}
