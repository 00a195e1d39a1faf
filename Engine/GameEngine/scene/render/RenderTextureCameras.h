#pragma once

// The render frame's walk over the scenes' render textures: each renders its camera into targets of
// its own for the frame, before the scenes' own views are built.

class Scene;

// Renders the scene's render-texture cameras into their textures.
void RenderTextureCameras(Scene& scene);
