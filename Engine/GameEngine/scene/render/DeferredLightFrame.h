#pragma once

// Where a frame's deferred lights meet the frame build: for the main view of a scene that renders
// shadows, BuildDeferredLights turns the scene's shadow-casting lights into light entries (the
// records are in scene/light/DeferredLightEntry.h), CreateDeferredLightPasses adds the entries'
// passes and shadow-map views to the view (list 0, the shadowed lights, then list 1, the projected
// colour lights), and DrawDeferredLights, once the frame's jobs are done, records each entry's
// apply draw over the grid cells its shadow reaches. Game thread only.

#include <cstdint>

class DeferredLightFrame;
class RenderFrameTargets;
class RenderJobBatch;
class Scene;
struct RenderSceneItem;
struct RenderView;

// The deferred lights of the item's scene for the view; true when at least one entry was made
// (the frame then records the view). Nothing without a scene camera.
bool BuildDeferredLights(RenderSceneItem& item, RenderView& view, RenderFrameTargets& targets,
                         DeferredLightFrame& frame, RenderJobBatch& batch);
// The passes of one list's entries in the frame's view. Occlusion mode writes the shadows into the
// occlusion target (which the frame filters afterwards); direct mode applies them to the HDR back
// buffer.
void CreateDeferredLightPasses(RenderFrameTargets& targets, DeferredLightFrame& frame, int32_t listIndex,
                               bool occlusion);
// Waits for the frame's shadow-grid jobs, then records every entry's draws; an entry with nothing
// to shade has its shadow-map view switched off.
void DrawDeferredLights(RenderFrameTargets& targets, DeferredLightFrame& frame, bool occlusion);
