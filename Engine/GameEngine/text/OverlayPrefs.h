#pragma once

// The overlays that follow global preference keys: "Save Overlay", which the save-game code shows
// while a save is written, and "Loading Screen Overlay". Only overlay handles are taken from the
// keys; a value of another type leaves the handle as it was.

#include "core/text/Symbol.h"
#include "render/QXOverlayData.h"
#include "resources/Handle.h"

const Handle<QXOverlayData>& GetSaveOverlay();
const Handle<QXOverlayData>& GetLoadingScreenOverlay();
// The overlay of one of the two keys; an empty handle for any other key.
const Handle<QXOverlayData>& GetOverlayOfPrefKey(Symbol prefKey);

// The text layer's start and stop: the render thread's overlay pass and the overlay requests of the
// layers below (render/OverlayRequestHooks.h) go to the overlay manager.
bool StartOverlayHooks();
void StopOverlayHooks();
