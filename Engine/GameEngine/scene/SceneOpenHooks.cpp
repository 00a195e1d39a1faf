#include "scene/SceneOpenHooks.h"

#include "core/thread/FrameTimer.h"

namespace
{
// The slots run by StopSceneActivities, in order.
using SceneHookSlot = void (*SceneOpenHooks::*)();
const SceneHookSlot kStopSlots[] = {
    &SceneOpenHooks::deleteActingPaletteStatus,
    &SceneOpenHooks::stopDialogs,
    &SceneOpenHooks::clearSelectableEntries,
    &SceneOpenHooks::stopPhysicsMoves,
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
        if (hooks.applySceneAudioBuses)
            hooks.applySceneAudioBuses();
    }
    for (SceneHookSlot slot : kStopSlots)
    {
        if (hooks.*slot)
            (hooks.*slot)();
    }
}
