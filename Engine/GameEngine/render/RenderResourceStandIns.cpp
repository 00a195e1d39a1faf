// The render resources that handles and animated values name before the renderer describes them.

#include "render/D3DMesh.h"
#include "render/QXTexture.h"
#include "resources/ResourceStandInDescription.h"

RESOURCE_STAND_IN_GETTER(D3DMesh, "d3dmesh", MetaClassDescription::eFlag_RenderResource)

namespace
{
// Textures are made in code (the static render resources) and handed to the object cache, which
// frees them through the description; nothing can make one from a file yet, so there is no New.
void DeleteTexture(void* pObj)
{
    delete static_cast<QXTexture*>(pObj);
}
void DestroyTexture(void* pObj)
{
    static_cast<QXTexture*>(pObj)->~QXTexture();
}
constexpr MetaObjectFunctions kTextureFunctions = {nullptr, &DeleteTexture, nullptr, nullptr, &DestroyTexture, nullptr};

void DescribeTextureStandIn(MetaClassDescription* d)
{
    BeginDescription(d, "QXTexture", MetaClassDescription::eFlag_RenderResource,
                     static_cast<int32_t>(sizeof(QXTexture)), &kTextureFunctions);
    d->mpExt = "d3dtx";
}
} // namespace

META_DESCRIPTION_GETTER(QXTexture, &DescribeTextureStandIn)
