#include "resources/RenderServices.h"

#include "resources/HandleObjectInfo.h"

namespace
{
RenderServiceHooks gHooks;
} // namespace

void RenderServices::SetHooks(const RenderServiceHooks& hooks)
{
    gHooks = hooks;
}

const RenderServiceHooks& RenderServices::GetHooks()
{
    return gHooks;
}

void RenderServices::ClearHooks()
{
    gHooks = RenderServiceHooks();
}

uint64_t RenderServices::GetGraphicsBudget()
{
    return gHooks.mGetGraphicsBudget != nullptr ? gHooks.mGetGraphicsBudget() : 0;
}

uint64_t RenderServices::GetGraphicsInUse()
{
    return gHooks.mGetGraphicsInUse != nullptr ? gHooks.mGetGraphicsInUse() : 0;
}

void RenderServices::Flush()
{
    if (gHooks.mFlush != nullptr)
        gHooks.mFlush();
}

void RenderServices::SubmitFrame()
{
    if (gHooks.mSubmitFrame != nullptr)
        gHooks.mSubmitFrame();
    AdvanceRenderFrame();
}

void RenderServices::LockDevice()
{
    if (gHooks.mLockDevice != nullptr)
        gHooks.mLockDevice();
}

void RenderServices::UnlockDevice()
{
    if (gHooks.mUnlockDevice != nullptr)
        gHooks.mUnlockDevice();
}

void RenderServices::TrimDynamicDrawData(uint64_t bytes)
{
    if (gHooks.mTrimDynamicDrawData != nullptr)
        gHooks.mTrimDynamicDrawData(bytes);
}

int32_t RenderServices::GetRenderFrame()
{
    return HandleObjectInfo::smRenderFrame.load(std::memory_order_relaxed);
}

void RenderServices::AdvanceRenderFrame()
{
    HandleObjectInfo::smRenderFrame.fetch_add(1, std::memory_order_relaxed);
}
