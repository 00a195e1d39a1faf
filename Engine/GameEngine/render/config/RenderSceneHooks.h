#pragma once

// What the render configuration asks of the open scenes, which sit above the render layer. The scene
// layer fills the slots when it starts and empties them when it stops; an empty slot does nothing.

#include <cstdint>

#include "core/object/HookSlot.h"

struct RenderSceneHooks
{
    // Render features switched on or off, "Render - Feature Level" and "Legacy Light Limits": every
    // open scene refreshes its render objects with the flag bits.
    HookSlot<void (*)(uint32_t mask)> addRenderFlagsToAll;
    // "Legacy Use Default Lighting Group": every light of every open scene is invalidated with the
    // flags.
    HookSlot<void (*)(uint32_t flags)> invalidateAllLights;
    // "Text Leading Fix": every agent's text object lays itself out again.
    HookSlot<void (*)()> invalidateAllTextLayouts;
};

RenderSceneHooks& GetRenderSceneHooks();

// Calls through the slots (nothing while a slot is empty).
void RefreshSceneRenderFlags(uint32_t mask);
void InvalidateSceneLights(uint32_t flags);
void InvalidateSceneTextLayouts();
