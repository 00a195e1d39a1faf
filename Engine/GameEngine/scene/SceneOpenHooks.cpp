#include "scene/SceneOpenHooks.h"

#include "core/thread/FrameTimer.h"
#include "scene/SceneAudioBuses.h"
#include "sound/SoundSystem.h"

namespace
{
// The slots run by StopSceneActivities, in order.
using SceneHookSlot = void (*(*)(const SceneOpenHooks&))();
const SceneHookSlot kStopSlots[] = {
    [](const SceneOpenHooks& hooks) { return hooks.acting.deleteActingPaletteStatus; },
    [](const SceneOpenHooks& hooks) { return hooks.dialogs.stopDialogs; },
    [](const SceneOpenHooks& hooks) { return hooks.triggers.clearSelectableEntries; },
    [](const SceneOpenHooks& hooks) { return hooks.physics.stopPhysicsMoves; },
};
} // namespace

SceneOpenHooks& GetSceneOpenHooks()
{
    static SceneOpenHooks sHooks;
    return sHooks;
}

void StopSceneActivities(bool bForOpen)
{
    SceneOpenHooks& hooks = GetSceneOpenHooks();
    if (bForOpen)
    {
        // The frame statistics of the old scenes say nothing about the new one.
        FrameTimer::RequestAverageReset();
        // Sound sits below scenes and is called directly.
        ApplySceneAudioBuses(SoundSystem::Get());
    }
    for (SceneHookSlot slot : kStopSlots)
    {
        if (void (*stop)() = slot(hooks))
            stop();
    }
}
