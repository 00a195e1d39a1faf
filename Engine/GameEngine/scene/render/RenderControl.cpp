#include "scene/render/RenderControl.h"

#include "scene/camera/CameraLayer.h"

namespace
{
bool gRenderEnabled = true;
} // namespace

RenderControlSlots& GetRenderControlSlots()
{
    static RenderControlSlots sSlots;
    return sSlots;
}

void SetRenderEnabled(bool enabled)
{
    gRenderEnabled = enabled;
}

bool IsRenderEnabled()
{
    return gRenderEnabled;
}

bool IsRenderingNow()
{
    const RenderControlSlots& slots = GetRenderControlSlots();
    const bool paused = slots.isRenderThreadPaused != nullptr && slots.isRenderThreadPaused();
    return gRenderEnabled && !paused && GetRenderDelayFrames() <= 0;
}
