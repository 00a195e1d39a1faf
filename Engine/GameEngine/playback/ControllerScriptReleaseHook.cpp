#include "playback/ControllerScriptReleaseHook.h"

#include "core/object/HookSlot.h"

namespace
{
HookSlot<ControllerScriptReleaseFn> gControllerScriptRelease;
} // namespace

void SetControllerScriptReleaseHook(ControllerScriptReleaseFn release)
{
    gControllerScriptRelease.Set(release);
}

void RunControllerScriptRelease(PlaybackController* controller)
{
    if (const ControllerScriptReleaseFn release = gControllerScriptRelease.Get(); release && controller)
        release(controller);
}
