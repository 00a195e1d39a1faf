#include "scene/render/ApplicationRenderListener.h"

namespace
{
ApplicationRenderListener sListener = nullptr;
void* sListenerData = nullptr;
} // namespace

void SetApplicationRenderListener(ApplicationRenderListener listener, void* data)
{
    sListener = listener;
    sListenerData = listener ? data : nullptr;
}

void CallApplicationRenderListener(const ApplicationRenderFrame& frame)
{
    if (sListener)
        sListener(frame, sListenerData);
}
