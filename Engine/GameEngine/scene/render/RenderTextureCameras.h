#pragma once

// The render frame's walk over the scenes' render textures: each renders its camera into targets of
// its own for the frame, before the scenes' own views are built, so the materials that show them
// find their targets while the objects draw.

#include <cstdint>

struct RenderTextureFrame;

// Renders the render textures of the frame's item at `index` (its scene's list, oldest first), each
// with that item as its own scene's. How many have a target this frame.
int32_t RenderTextureCameras(const RenderTextureFrame& frame, int32_t index);
