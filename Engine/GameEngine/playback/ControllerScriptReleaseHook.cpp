#include "playback/ControllerScriptReleaseHook.h"

#include <atomic>

namespace {
std::atomic<ControllerScriptReleaseFn> gControllerScriptRelease{nullptr};
} // namespace

void SetControllerScriptReleaseHook(ControllerScriptReleaseFn release)
{
    gControllerScriptRelease.store(release, std::memory_order_release);
}

void RunControllerScriptRelease(PlaybackController* controller)
{
    const ControllerScriptReleaseFn release = gControllerScriptRelease.load(std::memory_order_acquire);
    if (release != nullptr && controller != nullptr)
        release(controller);
}
