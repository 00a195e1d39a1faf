#pragma once

// What opening and removing scenes asks of subsystems above the scene layer or not built yet. Each
// owner fills its slots when it starts and empties them when it stops; an empty slot does nothing,
// so until an owner lands its slot simply stays empty.
//
// Main thread only.

struct SceneOpenHooks
{
    // Before an open replaces the open scenes (only then).
    void (*applySceneAudioBuses)() = nullptr; // waiting for its owner: sound
    // Before an open, and when every scene is removed, in this order.
    void (*deleteActingPaletteStatus)() = nullptr; // waiting for its owner: acting
    void (*stopDialogs)() = nullptr;               // waiting for its owner: dialogs
    void (*clearSelectableEntries)() = nullptr;    // the trigger module: every inside set emptied
    void (*stopPhysicsMoves)() = nullptr;          // waiting for its owner: physics
    // After an open has run its scripts: drops the subtitles still waiting to be shown.
    void (*clearPendingSubtitles)() = nullptr; // waiting for its owner: subtitles
    // Around the work of an open request (also one whose scene does not load): the effect cache
    // counts it as one tick of its own.
    void (*beginEffectCacheTick)() = nullptr; // waiting for its owner: the effect cache
    void (*endEffectCacheTick)() = nullptr;   // waiting for its owner: the effect cache
};

SceneOpenHooks& GetSceneOpenHooks();

// The calls of the slots above that stop what the open scenes were doing (the audio buses only
// when an open is about to replace them).
void StopSceneActivities(bool bForOpen);
