#pragma once

// What the swap chain and the window modes share. The swap chain lock guards the swap chain, its
// textures, presenting, resizing, the window style switches and the display mode list, so that the
// render thread's present and the game thread's resize or mode switch never overlap (recursive).

#include <cstdint>

class CriticalSection;

CriticalSection& GetSwapChainLock();

// A window or fullscreen size component as whole pixels: truncated, and 0 ("the window's own
// size") for a value that is not finite, below 1 or beyond the largest texture (16384): a
// preference file or script may hold anything.
int32_t SwapChainExtent(float value);
