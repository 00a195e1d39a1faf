#pragma once

// Making a view's deferred light entries (BuildDeferredLights in scene/render/DeferredLightFrame.h
// walks the scene's lights with these). Each maker takes the light's casters as filled job records,
// so that the caster paths run the same for any source of casters; a light's shadow-grid jobs start
// only once the light has an entry, when every record and grid they read is complete.
//
// Game thread only.

#include <cstdint>

class Camera;
class DeferredLightFrame;
class LightInstance;
class LinearHeap;
class RenderFrameTargets;
class ShadowGrid;
struct RenderObjectEntry;
struct RenderView;
struct ShadowCasterBounds;

struct DeferredLightBuildContext
{
    DeferredLightFrame* mpFrame = nullptr;
    RenderView* mpView = nullptr;
    RenderFrameTargets* mpTargets = nullptr;
    Camera* mpCamera = nullptr;
    LinearHeap* mpHeap = nullptr; // the frame graph's heap
    // The scene item's render objects (a caster's entry index names one); null: none.
    RenderObjectEntry* mpEntries = nullptr;
    int32_t mEntryCount = 0;
    bool mbPerLightMaps = false; // render quality level 0: each map its own target, 1024 texels
    bool mbHighQualityProgram = false;
    uint32_t mRenderOptions = 0;
};

// One caster of a light: its filled record (frame memory) and the render object entry it came
// from (-1: none, the entry's shadow views are then not told).
struct DeferredCaster
{
    ShadowCasterBounds* mpBounds = nullptr;
    int32_t mEntryIndex = -1;
};

// Stores the view's record, makes the view's 20 by 10 shadow grid over the camera. False (nothing
// can be made in this view) without a record, or for a camera whose grid cannot be made (its near
// distance not above 0, far not above near).
bool BeginDeferredLightView(DeferredLightBuildContext& context);

// The light's receiver grid: every visible mesh the light reaches, through its bounding sphere.
ShadowGrid* MakeReceiverGrid(DeferredLightBuildContext& context, const LightInstance& light);

// "Directional shadows" and "Point shadows": one entry per caster whose light camera can be
// fitted. The number of entries made.
int32_t AddCasterEntries(DeferredLightBuildContext& context, LightInstance& light, ShadowGrid& receivers,
                         const DeferredCaster* casters, int32_t count);
// "Directional scene shadows": one entry per cascade whose slice holds casters, none at all for a
// light whose range [view near, min(shadow max distance, view far)] cannot be split.
int32_t AddCascadeEntries(DeferredLightBuildContext& context, LightInstance& light, ShadowGrid& receivers,
                          const DeferredCaster* casters, int32_t count);
// "Gobo Shadows" and "Gobo Color": one entry when the spot texture is loaded.
int32_t AddGoboEntry(DeferredLightBuildContext& context, LightInstance& light);
