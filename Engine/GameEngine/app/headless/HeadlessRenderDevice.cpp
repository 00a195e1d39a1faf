#include "app/headless/HeadlessRenderDevice.h"

#include "app/headless/GameWindow_WTL.h"
#include "properties/GlobalPrefs.h"
#include "properties/PropertySet.h"
#include "render/GFXPlatform.h"
#include "render/RenderClearParams.h"
#include "render/RenderDeviceCreation.h"
#include "render/RenderFrameGraph.h"
#include "render/RenderThread.h"
#include "render/config/RenderDevice.h"
#include "scene/camera/Camera.h"
#include "scene/render/RenderView.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace
{

struct DeviceState
{
    bool failSettings = false;
    bool swapChain = false;
    bool windowed = true;
    int32_t width = 0;
    int32_t height = 0;
    std::atomic<int64_t> presents{0}; // counted on the render thread
    int32_t renderThreadStarts = 0;
    std::atomic<double> presentInterval{1.0 / 60.0}; // read by the render thread
    std::chrono::steady_clock::time_point lastPresent{};
};

DeviceState gDevice;

// The render thread presents each frame whose graph drew into the back buffer.
void PresentBackBuffer()
{
    // Paced on real time: a headless game in the foreground should not spin the processor.
    const double interval = gDevice.presentInterval.load(std::memory_order_relaxed);
    if (interval > 0.0)
    {
        const auto due = gDevice.lastPresent + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                   std::chrono::duration<double>(interval));
        const auto now = std::chrono::steady_clock::now();
        if (now < due)
            std::this_thread::sleep_until(due);
    }
    gDevice.lastPresent = std::chrono::steady_clock::now();
    gDevice.presents.fetch_add(1, std::memory_order_acq_rel);
}

// The shell's part of every frame's graph: the back buffer is bound and cleared to the background
// colour, so the frame presents.
bool DrawBackBuffer(void*, const RenderFrameGraph::ExecuteContext&)
{
    RenderDevice::BeginFrameTargets();
    RenderClearParams clear;
    clear.mColor = RenderDevice::GetBackgroundColor();
    clear.mbClearColor = true;
    clear.mbClearDepth = true;
    clear.mbClearStencil = true;
    RenderDevice::SetBackBufferTargets(clear);
    RenderDevice::EndFrameTargets();
    return true;
}

} // namespace

bool HeadlessRenderDevice::ApplyDeviceSettings(const GameWindow_WTL* pWindow)
{
    // The graphics platform context comes right after the device, before the swap chain.
    if (!CreateRenderDevice() || !StartGFXPlatform() || gDevice.failSettings || pWindow == nullptr)
        return false;
    RenderDevice::ReleaseBoundTargets();
    const int32_t width = pWindow->GetClientWidth() > 0 ? pWindow->GetClientWidth() : 1;
    const int32_t height = pWindow->GetClientHeight() > 0 ? pWindow->GetClientHeight() : 1;
    // Cameras that follow the render view's aspect rebuild their projections.
    if (width != gDevice.width || height != gDevice.height)
        Camera::InvalidateAll();
    const bool created = !gDevice.swapChain;
    gDevice.width = width;
    gDevice.height = height;
    gDevice.swapChain = true;
    RenderDevice::SetDeviceSettingsDirty(false);
    // The device keys' callbacks are installed once, when the device is made; they run at once with
    // the current values.
    if (created)
        if (PropertySet* prefs = GetGlobalPrefs().GetObject())
            RenderDevice::InstallSettingCallbacks(*prefs);
    // The render view is the back buffer, letterboxed or pillarboxed to a forced aspect ratio.
    RenderDevice::SetBackBufferSize(width, height);
    return true;
}

void HeadlessRenderDevice::ReapplySettings()
{
    // The device stays with the game side until the next submitted frame hands it back.
    RenderThread::LockDevice();
    if (GameWindow_WTL* window = GameWindow_WTL::Get())
        ApplyDeviceSettings(window);
}

void HeadlessRenderDevice::ApplyWindowed(bool windowed)
{
    gDevice.windowed = windowed;
}

void HeadlessRenderDevice::ReleaseSwapChain()
{
    RenderDevice::ReleaseBoundTargets();
    gDevice.swapChain = false;
    gDevice.width = 0;
    gDevice.height = 0;
    RenderDevice::SetBackBufferSize(0, 0);
}

bool HeadlessRenderDevice::SubmitRenderFrame()
{
    if (!gDevice.swapChain || !RenderThread::Exists())
        return false;
    RenderThread::BeginFrameGraph();
    if (RenderFrameGraph* graph = RenderThread::GetCurrentFrameGraph())
        graph->AddCallback(&DrawBackBuffer, nullptr);
    RenderThread::SubmitFrame();
    // A window mode, size or aspect change since the last frame.
    if (RenderDevice::AreDeviceSettingsDirty())
        ReapplySettings();
    return true;
}

void HeadlessRenderDevice::StartRenderThread()
{
    if (RenderThread::Exists())
        return;
    ++gDevice.renderThreadStarts;
    GetRenderThreadHooks().present = &PresentBackBuffer;
    // The back buffer starts cleared: colour 0, depth 1, stencil 0.
    RenderClearParams clear;
    clear.mbClearColor = true;
    clear.mbClearDepth = true;
    clear.mbClearStencil = true;
    RenderDevice::SetBackBufferTargets(clear);
    // The render thread holds the device from the start.
    if (RenderThread::Start())
        RenderThread::UnlockDevice();
}

void HeadlessRenderDevice::StopRenderThread()
{
    RenderThread::Shutdown();
}

void HeadlessRenderDevice::LockDevice()
{
    RenderThread::LockDevice();
}

bool HeadlessRenderDevice::IsRenderThreadRunning()
{
    return RenderThread::Exists();
}

void HeadlessRenderDevice::SetPresentInterval(double seconds)
{
    gDevice.presentInterval.store(seconds > 0.0 ? seconds : 0.0, std::memory_order_relaxed);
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
    int32_t width = 0;
    int32_t height = 0;
    RenderDevice::GetRenderViewSize(width, height);
    view.mWidth = width > 0 ? width : GameWindow_WTL::kDefaultClientWidth;
    view.mHeight = height > 0 ? height : GameWindow_WTL::kDefaultClientHeight;
    view.mOffsetX = 0;
    view.mOffsetY = 0;
    if (width > 0 && height > 0)
        RenderDevice::GetRenderViewOffset(view.mOffsetX, view.mOffsetY);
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
    return gDevice.presents.load(std::memory_order_acquire);
}

int32_t HeadlessRenderDevice::GetRenderThreadStarts()
{
    return gDevice.renderThreadStarts;
}
