#include "render/RenderThread.h"

#include "core/ThreadContext.h"

bool RenderThread::CanUseDevice()
{
    const int32_t index = GetThreadIndex();
    if (index == eThreadIndex_Render)
        return true;
    // No separate render thread drives the device yet, so the main thread always may.
    return index == eThreadIndex_Main && IsMainThread();
}
