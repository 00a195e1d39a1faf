#pragma once

// The device calls every recorded frame must make, straight on a recording device of its own (the
// engine's render thread keeps the engine's context, and two threads may not share one): at the
// frame's start the hull and domain shaders unbound; at its end the vertex, pixel, geometry and
// compute shaders unbound, eight null render targets and no depth view set, the pending fences polled
// oldest first without flushing (blocking once more than three are pending) up to the first that has
// not passed, and the frame's own fence ended; then the pass's read of the completed fence, one more
// poll of the oldest. No platform context, cache or check in between: what the engine's frame start
// and end make of them is left out.

#include "d3d11/D3D11.h"

#include <cstdint>

class FrameDeviceFloor
{
public:
    FrameDeviceFloor()
    {
        ID3D11Device* device = nullptr;
        if (FAILED(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                                     &device, nullptr, &mpContext)))
            return;
        mpDevice = device;
        const D3D11_QUERY_DESC desc{D3D11_QUERY_EVENT, 0};
        for (ID3D11Query*& query : mQueries)
            if (FAILED(mpDevice->CreateQuery(&desc, &query)))
                query = nullptr;
    }
    ~FrameDeviceFloor()
    {
        for (ID3D11Query* query : mQueries)
            if (query != nullptr)
                query->Release();
        if (mpContext != nullptr)
            mpContext->Release();
        if (mpDevice != nullptr)
            mpDevice->Release();
    }
    FrameDeviceFloor(const FrameDeviceFloor&) = delete;
    FrameDeviceFloor& operator=(const FrameDeviceFloor&) = delete;

    bool IsReady() const { return mpContext != nullptr && mQueries[kRing - 1] != nullptr; }

    // One recorded frame's calls (RenderHandOffFloor's frame work).
    static void Frame(void* data)
    {
        auto& floor = *static_cast<FrameDeviceFloor*>(data);
        if (!floor.IsReady())
            return;
        ID3D11DeviceContext* context = floor.mpContext;
        context->HSSetShader(nullptr, nullptr, 0);
        context->DSSetShader(nullptr, nullptr, 0);
        context->VSSetShader(nullptr, nullptr, 0);
        context->PSSetShader(nullptr, nullptr, 0);
        context->GSSetShader(nullptr, nullptr, 0);
        context->CSSetShader(nullptr, nullptr, 0);
        ID3D11RenderTargetView* const targets[8] = {};
        context->OMSetRenderTargets(8, targets, nullptr);
        floor.PollFences(true);
        context->End(floor.mQueries[floor.mWrite]);
        floor.mWrite = (floor.mWrite + 1) % kRing;
        ++floor.mPending;
        floor.PollFences(false);
    }

private:
    static constexpr uint32_t kRing = 4;

    void PollFences(bool blockWhenFull)
    {
        while (mPending > 0)
        {
            BOOL done = 0;
            HRESULT result = S_FALSE;
            if (blockWhenFull && mPending > kRing - 1)
                do
                    result = mpContext->GetData(mQueries[mRead], &done, sizeof(done), 0);
                while (result == S_FALSE);
            else
                result = mpContext->GetData(mQueries[mRead], &done, sizeof(done), D3D11_ASYNC_GETDATA_DONOTFLUSH);
            if (result != S_OK)
                return;
            mRead = (mRead + 1) % kRing;
            --mPending;
        }
    }

    ID3D11Device* mpDevice = nullptr;
    ID3D11DeviceContext* mpContext = nullptr;
    ID3D11Query* mQueries[kRing] = {};
    uint32_t mRead = 0;
    uint32_t mWrite = 0;
    uint32_t mPending = 0;
};
