#include "render/RenderSetUpSteps.h"

#include "render/config/RenderFeatures.h"
#include "render/states/RenderFrameHeap.h"

bool CreateRenderHeapsAndLayouts()
{
    return CreateRenderFrameHeap();
}

bool DestroyRenderHeapsAndFeatures()
{
    RenderFeatures::Destroy();
    DestroyRenderFrameHeap();
    return true;
}
