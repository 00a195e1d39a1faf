// Binding target sets on the device: views, clears, the target stack and viewports. The binding
// state belongs to the thread that holds the device; it has no lock.

#include "d3d11/D3D11.h"
#include "render/QXTexture.h"
#include "render/RenderClearParams.h"
#include "render/RenderTargetSet.h"
#include "render/RenderViewport.h"
#include "render/config/RenderDevice.h"
#include "render/config/ReversedDepth.h"
#include "render/d3d11/GFXPlatformContext_DX11.h"
#include "render/d3d11/QXTexture_DX11.h"

#include <vector>

namespace
{
struct StackEntry
{
    RenderTargetSet mTargets;
    RenderViewport mViewport;
};

struct BindingState
{
    RenderTargetSet mCurrent;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    ID3D11RenderTargetView* mColorViews[RenderTargetSet::kColorTargetCount] = {};
    ID3D11DepthStencilView* mDepthView = nullptr;
    RenderViewport mViewport;
    bool mbFrameScope = false;
    std::vector<StackEntry> mStack;
    QXTexture* mpBackBuffer = nullptr;
    QXTexture* mpBackBufferDepth = nullptr;
    RenderDevice::DeviceTextureResolver mResolver = nullptr;
};

BindingState& Binding()
{
    static BindingState sState;
    return sState;
}

QXTexture_DX11* DeviceTexture(QXTexture* texture)
{
    BindingState& state = Binding();
    return texture != nullptr && state.mResolver != nullptr ? state.mResolver(texture) : nullptr;
}

// Holds the new view in place of the bound one.
template <class View>
void Replace(View*& bound, View* view)
{
    if (bound == view)
        return;
    if (view != nullptr)
        view->AddRef();
    if (bound != nullptr)
        bound->Release();
    bound = view;
}

uint32_t DepthClearFlags(const RenderClearParams& clear)
{
    return (clear.mbClearDepth ? D3D11_CLEAR_DEPTH : 0u) | (clear.mbClearStencil ? D3D11_CLEAR_STENCIL : 0u);
}
} // namespace

void RenderDevice::SetRenderTargets(const RenderTargetSet& targets, const RenderClearParams& clear, bool bindColor,
                                    bool bindDepth, bool doClear)
{
    BindingState& state = Binding();
    ID3D11Device1* device = GetDevice();
    const bool sRGB = IsAboveLevel6();
    bool depthClear = false;
    uint32_t depthFlags = 0;
    if (bindDepth)
    {
        ID3D11DepthStencilView* view = nullptr;
        if (QXTexture_DX11* texture = DeviceTexture(targets.mDepth.mpTexture); texture != nullptr && device != nullptr)
        {
            view = texture->GetDepthStencilView(device, static_cast<uint32_t>(targets.mDepth.mMip),
                                                static_cast<uint32_t>(targets.mDepth.mSlice));
            depthFlags = DepthClearFlags(clear);
            depthClear = depthFlags != 0 && doClear;
        }
        state.mCurrent.mDepth = targets.mDepth;
        Replace(state.mDepthView, view);
    }
    if (bindColor)
    {
        for (int32_t i = 0; i < RenderTargetSet::kColorTargetCount; ++i)
        {
            ID3D11RenderTargetView* view = nullptr;
            const RenderTargetSet::Entry& entry = targets.mColor[i];
            if (QXTexture_DX11* texture = DeviceTexture(entry.mpTexture); texture != nullptr && device != nullptr)
                view = texture->GetRenderTargetView(device, static_cast<uint32_t>(entry.mMip),
                                                    static_cast<uint32_t>(entry.mSlice), sRGB);
            Replace(state.mColorViews[i], view);
            state.mCurrent.mColor[i] = entry;
        }
    }
    ID3D11DepthStencilView* depthView = state.mDepthView;
    if (!bindDepth && state.mCurrent.mDepth.mpTexture != nullptr)
    {
        // Colour and depth views of one binding must be of one size: a depth texture that differs
        // from the set in either dimension is left out of it (it stays bound for later sets).
        const QXTexture* depth = state.mCurrent.mDepth.mpTexture;
        if (static_cast<int32_t>(depth->mWidth) != targets.mWidth ||
            static_cast<int32_t>(depth->mHeight) != targets.mHeight)
            depthView = nullptr;
    }
    if (GFXPlatformContext_DX11* context = GetGFXPlatformContext())
        context->SetRenderTargets(state.mColorViews, RenderTargetSet::kColorTargetCount, depthView);
    if (ID3D11DeviceContext1* context = GetContext())
    {
        if (depthClear && depthView != nullptr)
            context->ClearDepthStencilView(depthView, depthFlags, clear.mDepth, clear.mStencil);
        if (clear.mbClearColor && doClear)
        {
            const float color[4] = {clear.mColor.r, clear.mColor.g, clear.mColor.b, clear.mColor.a};
            for (ID3D11RenderTargetView* view : state.mColorViews)
                if (view != nullptr)
                    context->ClearRenderTargetView(view, color);
        }
    }
    SetViewport(0, 0, targets.mWidth, targets.mHeight, 0.0f, 1.0f);
    state.mWidth = targets.mWidth;
    state.mHeight = targets.mHeight;
    state.mCurrent.mWidth = targets.mWidth;
    state.mCurrent.mHeight = targets.mHeight;
}

void RenderDevice::SetRenderTargetSet(const RenderTargetSet& targets, const RenderClearParams& clear)
{
    SetRenderTargets(targets, clear, true, true, true);
}

void RenderDevice::SetColorTargets(const RenderTargetSet& targets, const RenderClearParams& clear)
{
    SetRenderTargets(targets, clear, true, false, true);
}

void RenderDevice::PushRenderTargets(const RenderTargetSet& targets, const RenderClearParams& clear)
{
    BindingState& state = Binding();
    // Grows to 4 entries, then doubles.
    if (state.mStack.capacity() < 4)
        state.mStack.reserve(4);
    state.mStack.push_back(StackEntry{state.mCurrent, state.mViewport});
    SetRenderTargets(targets, clear, true, true, true);
}

void RenderDevice::PopRenderTargets()
{
    BindingState& state = Binding();
    if (state.mStack.empty())
        return;
    const StackEntry entry = state.mStack.back();
    state.mStack.pop_back();
    SetRenderTargets(entry.mTargets, RenderClearParams{}, true, true, false);
    SetViewport(entry.mViewport);
}

int32_t RenderDevice::GetRenderTargetStackDepth()
{
    return static_cast<int32_t>(Binding().mStack.size());
}

void RenderDevice::SetBackBufferTargets(const RenderClearParams& clear)
{
    BindingState& state = Binding();
    RenderTargetSet targets(state.mpBackBuffer, 0, 0);
    targets.SetDepthTarget(state.mpBackBufferDepth, 0, 0);
    SetRenderTargets(targets, clear, true, true, true);
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    GetRenderViewOffset(x, y);
    GetRenderViewSize(width, height);
    SetViewport(x, y, width, height, 0.0f, 1.0f);
}

void RenderDevice::ClearTargets(const RenderClearParams& clear)
{
    BindingState& state = Binding();
    ID3D11DeviceContext1* context = GetContext();
    if (context == nullptr)
        return;
    if (clear.mbClearColor)
    {
        const float color[4] = {clear.mColor.r, clear.mColor.g, clear.mColor.b, clear.mColor.a};
        for (ID3D11RenderTargetView* view : state.mColorViews)
            if (view != nullptr)
                context->ClearRenderTargetView(view, color);
    }
    const uint32_t flags = DepthClearFlags(clear);
    if (state.mDepthView != nullptr && flags != 0)
        context->ClearDepthStencilView(state.mDepthView, flags, clear.mDepth, clear.mStencil);
}

void RenderDevice::SetViewport(const RenderViewport& viewport)
{
    D3D11_VIEWPORT d3d{};
    d3d.TopLeftX = static_cast<float>(viewport.mX);
    d3d.TopLeftY = static_cast<float>(viewport.mY);
    d3d.Width = static_cast<float>(viewport.mWidth);
    d3d.Height = static_cast<float>(viewport.mHeight);
    d3d.MinDepth = viewport.mMinDepth;
    d3d.MaxDepth = viewport.mMaxDepth;
    if (IsReversedDepthInUse())
    {
        d3d.MinDepth = viewport.mMaxDepth;
        d3d.MaxDepth = viewport.mMinDepth;
    }
    if (ID3D11DeviceContext1* context = GetContext())
        context->RSSetViewports(1, &d3d);
    Binding().mViewport = viewport;
}

void RenderDevice::SetViewport(int32_t x, int32_t y, int32_t width, int32_t height, float minDepth, float maxDepth)
{
    SetViewport(RenderViewport(width, height, x, y, minDepth, maxDepth));
}

const RenderViewport& RenderDevice::GetCurrentViewport()
{
    return Binding().mViewport;
}

void RenderDevice::ResetCurrentViewport()
{
    Binding().mViewport = RenderViewport();
}

void RenderDevice::ReleaseBoundTargets()
{
    BindingState& state = Binding();
    state.mCurrent = RenderTargetSet();
    state.mWidth = 0;
    state.mHeight = 0;
    Replace<ID3D11DepthStencilView>(state.mDepthView, nullptr);
    for (ID3D11RenderTargetView*& view : state.mColorViews)
        Replace<ID3D11RenderTargetView>(view, nullptr);
}

bool RenderDevice::BeginFrameTargets()
{
    BindingState& state = Binding();
    if (state.mbFrameScope)
        return false;
    state.mbFrameScope = true;
    SetRenderTargets(RenderTargetSet(), RenderClearParams{}, true, true, true);
    return true;
}

void RenderDevice::EndFrameTargets()
{
    BindingState& state = Binding();
    if (!state.mbFrameScope)
        return;
    ReleaseBoundTargets();
    state.mbFrameScope = false;
}

void RenderDevice::SetBackBufferTextures(QXTexture* backBuffer, QXTexture* depth)
{
    Binding().mpBackBuffer = backBuffer;
    Binding().mpBackBufferDepth = depth;
}

void RenderDevice::SetDeviceTextureResolver(DeviceTextureResolver resolver)
{
    Binding().mResolver = resolver;
}
