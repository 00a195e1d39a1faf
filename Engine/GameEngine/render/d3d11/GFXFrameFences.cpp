#include "render/d3d11/GFXPlatformContext_DX11.h"

#include "core/diag/Diagnostics.h"
#include "d3d11/D3D11.h"
#include "os/BackOff.h"

namespace
{
// One poll of an event query on a known context (blocking: with back-off until it has an answer).
HRESULT PollGPUQuery(ID3D11DeviceContext1* context, ID3D11Query* query, bool block, bool flush)
{
    if (context == nullptr || query == nullptr)
        return E_INVALIDARG;
    BOOL done = 0;
    if (!block)
        return context->GetData(query, &done, sizeof(done), flush ? 0u : UINT{D3D11_ASYNC_GETDATA_DONOTFLUSH});
    HRESULT result = S_FALSE;
    uint32_t attempt = 0;
    do
    {
        result = context->GetData(query, &done, sizeof(done), 0);
        os::BackOff(attempt++);
    } while (result == S_FALSE);
    return result;
}
} // namespace

int32_t WaitForGPUQuery(ID3D11Query* query, bool block, bool flush)
{
    const GFXPlatformContext_DX11* platform = GetGFXPlatformContext();
    return PollGPUQuery(platform != nullptr ? platform->mpContext : nullptr, query, block, flush);
}

void GFXPlatformContext_DX11::PollOldestFence(bool block, bool flush, bool& passed)
{
    const Fence& fence = mFences[mFenceReadIndex];
    // The context's own device context: the fences are polled every pass, without a look-up.
    const HRESULT result = PollGPUQuery(mpContext, fence.mpQuery, block, flush);
    if (FAILED(result))
    {
        // A device that cannot answer is gone: nothing will ever complete, so its fences count as
        // passed rather than leaving every wait to spin for ever.
        if (!mbDeviceLossLogged)
            EngineLog(LogLevel::Report, "Render", "The GPU fence query failed (0x%08X): the device is gone\n",
                      static_cast<unsigned>(result));
        mbDeviceLossLogged = true;
    }
    passed = result == S_OK || FAILED(result);
}

void GFXPlatformContext_DX11::UpdateFences(uint32_t mode, bool flush)
{
    while (mFencePendingCount > 0)
    {
        const bool block = mode == eFenceUpdate_Block ||
                           (mode == eFenceUpdate_BlockWhenFull && mFencePendingCount > kGFXFenceRingSize - 1);
        bool passed = false;
        PollOldestFence(block, flush, passed);
        if (!passed)
            return;
        mCompletedFence = mFences[mFenceReadIndex].mValue;
        mFenceReadIndex = (mFenceReadIndex + 1) % kGFXFenceRingSize;
        --mFencePendingCount;
    }
}

uint32_t GFXPlatformContext_DX11::GetFenceValue(bool flush)
{
    UpdateFences(eFenceUpdate_Poll, flush);
    return mCompletedFence;
}
