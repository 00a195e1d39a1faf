#pragma once

// What opening and removing scenes asks of subsystems above the scene layer or not built yet,
// grouped by the subsystem that fills them: each owner fills its own group when it starts and
// empties it when it stops (a new subsystem adds a group of its own). An empty slot does nothing,
// so until an owner lands its slot simply stays empty.
//
// Main thread only.

// Filled by the palette class statuses (chore/PaletteClassStatusMaps.cpp).
struct SceneOpenActingHooks
{
    // Before an open and when every scene is removed, first (StopSceneActivities); empty: nothing.
    void (*deleteActingPaletteStatus)() = nullptr;
};

// Filled by the dialogs (waiting for their owner).
struct SceneOpenDialogHooks
{
    // Before an open and when every scene is removed, after acting (StopSceneActivities); empty:
    // nothing.
    void (*stopDialogs)() = nullptr;
};

// Filled by the trigger module (scene/logic/Trigger.cpp).
struct SceneOpenTriggerHooks
{
    // Before an open and when every scene is removed, after the dialogs: every inside set emptied
    // (StopSceneActivities); empty: nothing.
    void (*clearSelectableEntries)() = nullptr;
};

// Filled by physics (waiting for its owner).
struct SceneOpenPhysicsHooks
{
    // Before an open and when every scene is removed, last (StopSceneActivities); empty: nothing.
    void (*stopPhysicsMoves)() = nullptr;
};

// Filled by the subtitles (waiting for their owner).
struct SceneOpenSubtitleHooks
{
    // After an open has run its scripts: drops the subtitles still waiting to be shown (the open
    // request's work in SceneOpen.cpp); empty: nothing.
    void (*clearPendingSubtitles)() = nullptr;
};

// Filled by the effect cache (waiting for its owner).
struct SceneOpenEffectCacheHooks
{
    // Around the work of an open request, also one whose scene does not load: the effect cache
    // counts it as one tick of its own (SceneOpen.cpp); empty: nothing.
    void (*beginEffectCacheTick)() = nullptr;
    void (*endEffectCacheTick)() = nullptr;
};

struct SceneOpenHooks
{
    SceneOpenActingHooks acting;
    SceneOpenDialogHooks dialogs;
    SceneOpenTriggerHooks triggers;
    SceneOpenPhysicsHooks physics;
    SceneOpenSubtitleHooks subtitles;
    SceneOpenEffectCacheHooks effectCache;
};

SceneOpenHooks& GetSceneOpenHooks();

// The calls of the slots above that stop what the open scenes were doing (the audio buses only
// when an open is about to replace them).
void StopSceneActivities(bool bForOpen);
