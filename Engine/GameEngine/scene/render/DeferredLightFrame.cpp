#include "scene/render/DeferredLightFrame.h"

bool BuildDeferredLights(Scene&, RenderView&, RenderJobBatch&)
{
    return false;
}

