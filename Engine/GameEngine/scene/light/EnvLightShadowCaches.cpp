#include "scene/light/EnvLightShadowCaches.h"

#include "render/QXRenderResource.h"

EnvLightLocalShadowCache::~EnvLightLocalShadowCache()
{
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
