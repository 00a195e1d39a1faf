#include "mesh/RenderTexture.h"

#include "core/memory/PooledAllocation.h"
#include "scene/Scene.h"
#include "scene/camera/Camera.h"

namespace RenderTextureDetail
{
// Every live record, each tagged with its scene: a scene's render textures are the records of that
// scene, in creation order.
LinkedList<RenderTexture>& AllRenderTextures()
{
    static LinkedList<RenderTexture> sList;
    return sList;
}
} // namespace RenderTextureDetail

using namespace RenderTextureDetail;

void* RenderTexture::operator new(size_t size) noexcept
{
    return PooledAllocate(size, "RenderTexture");
}

void RenderTexture::operator delete(void* pBlock, size_t size) noexcept
{
    PooledFree(pBlock, size);
}

RenderTexture::RenderTexture(Scene* pScene) : mpScene(pScene)
{
    if (pScene != nullptr)
        AllRenderTextures().AddTail(this);
}

RenderTexture::~RenderTexture()
{
    if (mpScene)
        AllRenderTextures().Remove(this);
    mCachedCamera = nullptr;
    mpScene = nullptr;
}

void RenderTexture::SetSceneName(Symbol name)
{
    if (name == mSceneName)
        return;
    mCachedCamera = nullptr;
    mSceneName = name;
}

void RenderTexture::SetCameraName(Symbol name)
{
    if (name == mCameraName)
        return;
    mCachedCamera = nullptr;
    mCameraName = name;
}

RenderTexture* RenderTexture::GetFirst(const Scene* pScene)
{
    for (RenderTexture* texture = AllRenderTextures().GetHead(); texture != nullptr;
         texture = LinkedList<RenderTexture>::Next(texture))
        if (texture->mpScene.Get() == pScene)
            return texture;
    return nullptr;
}

RenderTexture* RenderTexture::GetNext(const RenderTexture* pTexture)
{
    if (pTexture == nullptr)
        return nullptr;
    RenderTexture* texture = LinkedList<RenderTexture>::Next(const_cast<RenderTexture*>(pTexture));
    for (; texture != nullptr; texture = LinkedList<RenderTexture>::Next(texture))
        if (texture->mpScene.Get() == pTexture->mpScene.Get())
            return texture;
    return nullptr;
}
