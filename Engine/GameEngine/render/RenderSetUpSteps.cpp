#include "render/RenderSetUpSteps.h"

#include "render/states/RenderFrameHeap.h"

bool CreateRenderHeapsAndLayouts()
{
    return CreateRenderFrameHeap();
}

bool DestroyRenderHeapsAndFeatures()
{
    DestroyRenderFrameHeap();
    return true;
}
