#include "scene/render/RenderTextureCameras.h"

#include "scene/Scene.h"
#include "scene/render/RenderFrameBuild.h"
#include "scene/render/RenderTexture.h"

int32_t RenderTextureCameras(const RenderTextureFrame& frame, int32_t index)
{
    if (frame.mpItems == nullptr || index < 0 || index >= frame.mItemCount || frame.mpItems[index].mpScene == nullptr)
        return 0;
    int32_t rendered = 0;
    const Scene& scene = *frame.mpItems[index].mpScene;
    for (RenderTexture* texture = scene.GetRenderTextures().GetHead(); texture != nullptr;
         texture = LinkedList<RenderTexture>::Next(texture))
        if (texture->Render(frame, index))
            ++rendered;
    return rendered;
}
