#include "app/headless/HeadlessRenderDevice.h"

#include "app/headless/GameWindow_WTL.h"
#include "render/GFXPlatform.h"
#include "render/RenderDeviceCreation.h"
#include "render/config/RenderDevice.h"
#include "scene/camera/Camera.h"
#include "scene/render/RenderView.h"

#include <chrono>
#include <thread>

namespace
{

struct DeviceState
{
    bool failSettings = false;
    bool swapChain = false;
    bool windowed = true;
    bool renderThread = false;
    int32_t width = 0;
    int32_t height = 0;
    int64_t presents = 0;
    int32_t renderThreadStarts = 0;
    double presentInterval = 1.0 / 60.0;
    std::chrono::steady_clock::time_point lastPresent{};
};

DeviceState gDevice;

} // namespace

bool HeadlessRenderDevice::ApplyDeviceSettings(const GameWindow_WTL* pWindow)
{
    // The graphics platform context comes right after the device, before the swap chain.
    if (!CreateRenderDevice() || !StartGFXPlatform() || gDevice.failSettings || pWindow == nullptr)
        return false;
    const int32_t width = pWindow->GetClientWidth() > 0 ? pWindow->GetClientWidth() : 1;
    const int32_t height = pWindow->GetClientHeight() > 0 ? pWindow->GetClientHeight() : 1;
    // Cameras that follow the render view's aspect rebuild their projections.
    if (width != gDevice.width || height != gDevice.height)
        Camera::InvalidateAll();
    gDevice.width = width;
    gDevice.height = height;
    gDevice.swapChain = true;
    // The render view is the whole back buffer.
    RenderDevice::SetRenderViewSize(width, height);
    return true;
}

void HeadlessRenderDevice::ReapplySettings()
{
    if (GameWindow_WTL* window = GameWindow_WTL::Get())
        ApplyDeviceSettings(window);
}

void HeadlessRenderDevice::ApplyWindowed(bool windowed)
{
    gDevice.windowed = windowed;
}

void HeadlessRenderDevice::ReleaseSwapChain()
{
    gDevice.swapChain = false;
    gDevice.width = 0;
    gDevice.height = 0;
    RenderDevice::SetRenderViewSize(0, 0);
}

bool HeadlessRenderDevice::SubmitRenderFrame()
{
    if (!gDevice.swapChain)
        return false;
    // Paced on real time: a headless game in the foreground should not spin the processor.
    if (gDevice.presentInterval > 0.0)
    {
        const auto due = gDevice.lastPresent + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                   std::chrono::duration<double>(gDevice.presentInterval));
        const auto now = std::chrono::steady_clock::now();
        if (now < due)
            std::this_thread::sleep_until(due);
    }
    gDevice.lastPresent = std::chrono::steady_clock::now();
    ++gDevice.presents;
    return true;
}

void HeadlessRenderDevice::StartRenderThread()
{
    if (!gDevice.renderThread)
        ++gDevice.renderThreadStarts;
    gDevice.renderThread = true;
}

void HeadlessRenderDevice::StopRenderThread()
{
    gDevice.renderThread = false;
}

bool HeadlessRenderDevice::IsRenderThreadRunning()
{
    return gDevice.renderThread;
}

void HeadlessRenderDevice::SetPresentInterval(double seconds)
{
    gDevice.presentInterval = seconds > 0.0 ? seconds : 0.0;
}

void HeadlessRenderDevice::SetFailSettings(bool fail)
{
    gDevice.failSettings = fail;
}

bool HeadlessRenderDevice::HasSwapChain()
{
    return gDevice.swapChain;
}

void HeadlessRenderDevice::QueryRenderView(RenderView& view)
{
    view.mWidth = gDevice.width > 0 ? gDevice.width : GameWindow_WTL::kDefaultClientWidth;
    view.mHeight = gDevice.height > 0 ? gDevice.height : GameWindow_WTL::kDefaultClientHeight;
    view.mOffsetX = 0;
    view.mOffsetY = 0;
    view.mbHasWindow = GameWindow_WTL::Get() != nullptr;
}

int32_t HeadlessRenderDevice::GetBackBufferWidth()
{
    return gDevice.width;
}

int32_t HeadlessRenderDevice::GetBackBufferHeight()
{
    return gDevice.height;
}

bool HeadlessRenderDevice::IsWindowed()
{
    return gDevice.windowed;
}

int64_t HeadlessRenderDevice::GetPresentCount()
{
    return gDevice.presents;
}

int32_t HeadlessRenderDevice::GetRenderThreadStarts()
{
    return gDevice.renderThreadStarts;
}
