#pragma once

// Overlay requests of the layers below the text layer, which owns the overlays: an overlay is named
// by the preference key whose value it is ("Save Overlay", "Loading Screen Overlay"). Filled by
// the text layer's start; an empty slot does nothing.

#include <cstdint>

#include "core/text/Symbol.h"

struct OverlayRequestHooks
{
    // Shows (mode 0 with fade, 1 without) or hides (mode 2) the overlay of the key.
    void (*show)(Symbol prefKey, int32_t mode) = nullptr;
    // Starts the delayed hide of the overlay of the key (four rendered frames later).
    void (*markLoadingScreen)(Symbol prefKey) = nullptr;
};

OverlayRequestHooks& GetOverlayRequestHooks();

// The keys of the two overlays the engine shows by itself.
inline constexpr const char* kSaveOverlayPrefKey = "Save Overlay";
inline constexpr const char* kLoadingScreenOverlayPrefKey = "Loading Screen Overlay";
