#pragma once

// STAND-IN for the lighting and shadow subsystems' parts of a frame, until they land: the frame
// build calls these where the lights and shadows come in. No light manager exists yet, so the
// deferred lights make no entries and the render-texture cameras draw nothing. Their owners
// replace them under the same names and keep the build's calls.

class RenderJobBatch;
class Scene;
struct RenderView;

// Builds the deferred lights of the scene for the view; whether any light entry was made.
bool BuildDeferredLights(Scene& scene, RenderView& view, RenderJobBatch& batch);
