#include "text/OverlayPrefs.h"

#include "properties/GlobalPrefsObject.h"
#include "render/OverlayRequestHooks.h"
#include "render/RenderThread.h"
#include "resources/HandleTypeSupport.h"
#include "text/OverlayManager.h"

namespace
{
constexpr int32_t kOverlayPrefsKind = 0;

GlobalPrefsObject<Handle<QXOverlayData>> gSaveOverlay(kOverlayPrefsKind, Symbol(kSaveOverlayPrefKey),
                                                      Handle<QXOverlayData>());
GlobalPrefsObject<Handle<QXOverlayData>> gLoadingScreenOverlay(kOverlayPrefsKind, Symbol(kLoadingScreenOverlayPrefKey),
                                                               Handle<QXOverlayData>());

void ShowByKey(Symbol prefKey, int32_t mode)
{
    const Handle<QXOverlayData>& overlay = GetOverlayOfPrefKey(prefKey);
    if (!overlay.IsNull())
        OverlayManager::Show(overlay, mode);
}

void MarkByKey(Symbol prefKey)
{
    const Handle<QXOverlayData>& overlay = GetOverlayOfPrefKey(prefKey);
    if (!overlay.IsNull())
        OverlayManager::MarkLoadingScreen(overlay);
}

// A pass that leaves no overlay up has nothing of its own to show: the render thread then treats it
// as no overlay at all and does not present the held frame again on its idle ticks.
int32_t OverlayPass(RenderFrameGraph& graph, RenderFrameTargets& targets, float dt, bool received, float sinceNewFrame)
{
    const int32_t result = OverlayManager::RenderPass(graph, targets, dt, received, sinceNewFrame);
    return result == 2 || OverlayManager::IsRenderSideBusy() ? result : 0;
}
} // namespace

const Handle<QXOverlayData>& GetSaveOverlay()
{
    return gSaveOverlay.Get();
}

const Handle<QXOverlayData>& GetLoadingScreenOverlay()
{
    return gLoadingScreenOverlay.Get();
}

const Handle<QXOverlayData>& GetOverlayOfPrefKey(Symbol prefKey)
{
    static const Handle<QXOverlayData> kNone;
    if (prefKey == gSaveOverlay.GetPrefKey())
        return gSaveOverlay.Get();
    if (prefKey == gLoadingScreenOverlay.GetPrefKey())
        return gLoadingScreenOverlay.Get();
    return kNone;
}

bool StartOverlayHooks()
{
    GetRenderThreadHooks().overlayQuiet = &OverlayManager::IsRenderSideQuiet;
    GetRenderThreadHooks().overlayPass = &OverlayPass;
    OverlayRequestHooks& requests = GetOverlayRequestHooks();
    requests.show = &ShowByKey;
    requests.markLoadingScreen = &MarkByKey;
    return true;
}

void StopOverlayHooks()
{
    // The frames already submitted were built with their overlays up: the render thread draws them
    // all before the pass is let go, rather than some with and some without, as it happened to run.
    RenderThread::LockDevice();
    if (GetRenderThreadHooks().overlayPass == &OverlayPass)
        GetRenderThreadHooks().overlayPass = nullptr;
    if (GetRenderThreadHooks().overlayQuiet == &OverlayManager::IsRenderSideQuiet)
        GetRenderThreadHooks().overlayQuiet = nullptr;
    RenderThread::UnlockDevice();
    GetOverlayRequestHooks() = OverlayRequestHooks{};
}
