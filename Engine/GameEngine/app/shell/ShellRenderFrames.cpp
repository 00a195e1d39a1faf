#include "app/shell/ShellRenderFrames.h"

#include "app/headless/GameWindow_WTL.h"
#include "app/prefs/EnginePrefsHooks.h"
#include "core/diag/Diagnostics.h"
#include "properties/GlobalPrefs.h"
#include "properties/PropertySet.h"
#include "render/RenderClearParams.h"
#include "render/RenderThread.h"
#include "render/config/RenderDevice.h"
#include "render/frame/FrameGraphDump.h"
#include "scene/camera/Camera.h"
#include "scene/render/RenderFrameBuild.h"
#include "scene/render/RenderView.h"

#include <cstdio>

namespace
{

int32_t gRenderThreadStarts = 0;
// Frames handed to the render thread, those built from a visible scene, and presents through the
// swap chain since it started.
int64_t gSubmittedFrames = 0;
int64_t gSceneFrames = 0;
// The frame whose graph is written, and where.
int64_t gDumpFrame = 0;
std::string gDumpFile;
int64_t gPresentsAtStart = 0;
constexpr char kRenderTraceCategory[] = "Render";

// Cameras that follow the render view's aspect rebuild their projections when the back buffer
// changed size.
class BackBufferSizeWatch
{
public:
    BackBufferSizeWatch() { RenderDevice::GetBackBufferSize(mWidth, mHeight); }
    ~BackBufferSizeWatch()
    {
        int32_t width = 0;
        int32_t height = 0;
        RenderDevice::GetBackBufferSize(width, height);
        if (width != mWidth || height != mHeight)
            Camera::InvalidateAll();
    }

private:
    int32_t mWidth = 0;
    int32_t mHeight = 0;
};

void WriteFrameGraphDump(const RenderFrameGraph& graph, const RenderFrameTargets& targets, void*)
{
    if (gSubmittedFrames + 1 != gDumpFrame)
        return;
    std::FILE* file = std::fopen(gDumpFile.c_str(), "wb");
    if (file == nullptr)
    {
        EngineLog(LogLevel::Warning, kRenderTraceCategory, "the frame graph dump %s cannot be written\n",
                  gDumpFile.c_str());
        return;
    }
    // The graph's lines, then the frame's own targets by id and name, which the pass lines name by id.
    const std::string dump = DumpFrameGraph(graph) + DumpFrameTargets(targets);
    const bool whole = std::fwrite(dump.data(), 1, dump.size(), file) == dump.size();
    if (std::fclose(file) != 0 || !whole)
        EngineLog(LogLevel::Warning, kRenderTraceCategory, "the frame graph dump %s was not written whole\n",
                  gDumpFile.c_str());
}

void EnterFullscreenAtStart()
{
    RenderDevice::EnterFullscreen();
}

} // namespace

bool ApplyShellDeviceSettings(const GameWindow_WTL* pWindow)
{
    // A game window whose system window could not open has nothing to present into: the first
    // frame finds no window and ends the run, so the device is not made for it.
    if (pWindow != nullptr && pWindow->GetHandle() == 0)
        return true;
    BackBufferSizeWatch watch;
    return RenderDevice::ApplyDeviceSettings(pWindow != nullptr ? pWindow->GetHandle() : 0);
}

void ReapplyShellDeviceSettings()
{
    BackBufferSizeWatch watch;
    RenderDevice::ReapplySettings();
}

void ApplyShellWindowedPreference()
{
    PropertySet* prefs = GetGlobalPrefs().GetObject();
    if (prefs == nullptr)
        return;
    const bool* windowed = prefs->GetKeyValue<bool>(Symbol("Windowed"));
    RenderDevice::ApplyWindowed(windowed == nullptr || *windowed);
}

bool SubmitShellRenderFrame()
{
    if (!RenderDevice::HasSwapChain() || !RenderThread::Exists())
        return false;
    // The open scenes become the frame's graph; the frame is handed over whether a scene was drawn
    // or not (a frame that never binds the back buffer does not present).
    if (SubmitRenderFrame())
        ++gSceneFrames;
    ++gSubmittedFrames;
    // A window mode, size or aspect change since the last frame.
    ReapplyShellDeviceSettings();
    return true;
}

void StartShellRenderThread()
{
    if (RenderThread::Exists())
        return;
    ++gRenderThreadStarts;
    gSubmittedFrames = 0;
    gSceneFrames = 0;
    gPresentsAtStart = RenderDevice::GetPresentCount();
    GetRenderThreadHooks().present = &RenderDevice::Present;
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

void StopShellRenderThread()
{
    if (!RenderThread::Exists())
        return;
    // Stopping drains the frames in flight, so every submitted frame has presented or failed to.
    RenderThread::Shutdown();
    EngineLog(LogLevel::Diagnostic, kRenderTraceCategory,
              "the render thread stopped: %lld frames submitted, %lld drawn from a scene, %lld presented through "
              "the swap chain\n",
              static_cast<long long>(gSubmittedFrames), static_cast<long long>(gSceneFrames),
              static_cast<long long>(RenderDevice::GetPresentCount() - gPresentsAtStart));
}

void SetShellFrameGraphDump(int64_t frame, const std::string& file)
{
    gDumpFrame = file.empty() ? 0 : frame;
    gDumpFile = file;
    SetRenderFrameBuiltListener(gDumpFrame > 0 ? &WriteFrameGraphDump : nullptr, nullptr);
}

int32_t GetShellRenderThreadStarts()
{
    return gRenderThreadStarts;
}

void QueryShellRenderView(RenderViewArea& view)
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

void InstallShellWindowModeHooks()
{
    EnginePrefsWindowHooks& hooks = GetEnginePrefsHooks().window;
    hooks.applyWindowed = &RenderDevice::ApplyWindowed;
    hooks.applyWindowSize = &RenderDevice::SetWindowSize;
    hooks.applyFullscreenSize = &RenderDevice::SetFullscreenSize;
    hooks.ensureRenderDevice = &EnterFullscreenAtStart;
}
