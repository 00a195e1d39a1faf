#include "render/RenderSetUpSteps.h"

#include "render/EffectParameterBufferCache.h"
#include "render/GFXResourceManager.h"
#include "render/RenderResourceManager.h"
#include "render/config/RenderFeatures.h"
#include "render/states/RenderFrameHeap.h"

bool CreateRenderHeapsAndLayouts()
{
    return CreateRenderFrameHeap() && CreateRenderResourceManager() && CreateGFXResourceManager();
}

bool DestroyRenderHeapsAndFeatures()
{
    DestroyEffectParameterBufferCache();
    RenderFeatures::Destroy();
    DestroyRenderFrameHeap();
    return true;
}
