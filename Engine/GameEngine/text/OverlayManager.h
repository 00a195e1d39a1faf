#pragma once

// The overlay manager: which overlays are up, and their drawing on the render thread. The main
// thread requests changes (show, hide, bump, bump on hitch, the loading screen's delayed hide) and
// each frame takes back the overlays the render thread has finished with; the render thread runs
// the manager's pass on every one of its ticks, also when no game frame came, so a loading screen
// keeps animating while the main thread is busy.
//
// One overlay at a time owns the screen fade: showing with fade an overlay that has a background
// takes the screen to black, then fades the overlay in over black; hiding it fades it out over
// black, then fades the black away.
//
// Entries cross between the threads only through the to-render and returned lists, each swapped
// whole under its own lock; commands cross through the command lock, the device-overlay flags
// through the flags lock; no two locks are ever held at once. Every operation does nothing (or
// answers false, or 1) while the manager does not exist.

#include <cstdint>

#include "core/text/Symbol.h"
#include "render/QXOverlayData.h"
#include "resources/Handle.h"

class OverlayDrawSink;
class RenderFrameGraph;
class RenderFrameTargets;

// What the render pass builds into: the engine's frame graph, or a recorder in tests.
class OverlayFrameSink
{
public:
    virtual ~OverlayFrameSink() = default;
    // Adds the "Progress Overlay" view; with blackFill, first a pass drawing black at blackAlpha.
    // Answers where the overlays draw ("Overlay Pass"); null when nothing can be drawn.
    virtual OverlayDrawSink* BeginOverlayPass(bool blackFill, float blackAlpha) = 0;
    // Adds the "Device Overlay" view, with its "Default Overlay Pass" when a device-overlay flag is set.
    virtual void AddDeviceOverlay(bool anyFlagSet) = 0;
};

class OverlayManager
{
public:
    enum ShowMode : int32_t
    {
        eShow_WithFade = 0,
        eShow_WithoutFade = 1,
        eShow_Hide = 2,
    };
    enum FadeState : int32_t
    {
        eFade_Idle = 0,
        eFade_ToBlack = 1,
        eFade_OwnerIn = 2,
        eFade_OwnerOut = 3,
        eFade_FromBlack = 4,
    };
    // A delayed hide goes out on this many rendered frames after MarkLoadingScreen.
    static constexpr int32_t kLoadingScreenHideFrames = 4;
    // Without a game frame for longer than this, the render thread's passes count as a hitch.
    static constexpr float kHitchSeconds = 0.5f;

    // Main thread.
    static bool Create();
    static void Destroy();
    static bool Exists();
    static void Show(const Handle<QXOverlayData>& overlay, int32_t mode);
    static void Bump(const Handle<QXOverlayData>& overlay, float seconds);
    static void BumpOnHitch(const Handle<QXOverlayData>& overlay, float seconds);
    static void MarkLoadingScreen(const Handle<QXOverlayData>& overlay);
    static bool IsShowing(const Handle<QXOverlayData>& overlay);
    // Once per engine frame, after its rendering step; frameRendered when that step submitted one.
    static void Update(bool frameRendered);
    static void SetDeviceOverlayFlag(uint32_t bit, bool on);
    static void ToggleDeviceOverlayFlag(uint32_t bit);

    // Render thread: 2 when the overlay owning the screen fade was drawn in this pass, else 1.
    // In lockstep a pass takes only the requests made while frames up to its own were built, so
    // that the frame an overlay first draws in follows the frames alone, not how the threads ran.
    static int32_t RenderPass(RenderFrameGraph& frame, RenderFrameTargets& targets, float dt, bool newFrame,
                              float sinceLastFrame);
    // passFrame: requests made while a later frame was being built wait for a later pass.
    static int32_t RenderPassInto(OverlayFrameSink& frame, float dt, float sinceLastFrame,
                                  int32_t passFrame = INT32_MAX);
    // Render thread, after a pass: whether an overlay stayed on the render side or the screen fade
    // is still running (false without a manager).
    static bool IsRenderSideBusy();
    // Render thread, before a pass: whether the pass would have nothing to take, draw or step (no
    // entry arrived or up, no fade, no device overlay flag), so that it would add nothing to the
    // frame and the render side would not be busy after it (true without a manager).
    static bool IsRenderSideQuiet();

    // What the manager holds (tests and diagnostics; main thread while the render side is idle).
    struct State
    {
        Symbol mFadeOwner;
        int32_t mFadeState = 0;
        float mFadeLevel = 0.0f;
        float mFadeRate = 0.0f;
        uint32_t mDeviceOverlayFlags = 0;
        int32_t mEntryCount = 0;
        int32_t mListCounts[4] = {}; // idle, to-render, active, returned
    };
    static bool GetState(State& state);
    // The entry's hide countdown, or -1 without an entry.
    static int32_t GetHideCountdown(const Handle<QXOverlayData>& overlay);
};
