#include "render/RenderThread.h"

#include "core/thread/ThreadContext.h"

bool RenderThread::CanUseDevice()
{
    return CanThreadUseRenderDevice();
}

bool RenderThread::Exists()
{
    return false;
}
