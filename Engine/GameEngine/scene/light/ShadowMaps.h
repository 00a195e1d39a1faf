#pragma once

// The shadow-map work of a frame's shadowed lights, added to the render frame while it is built:
// shadow cameras, shadow views and their passes, the targets they draw into, the shadow views each
// caster draws itself into, and the conversion of depth maps into exponential variance maps (EVSM,
// light-environment mode 0). Main thread; everything made lives on the frame heap.

#include <cstdint>

#include "core/math/Matrix4.h"
#include "core/math/Vector3.h"

class Camera;
class EnvLightLocalShadowCache;
class LinearHeap;
struct FrameLightRecord;
struct RenderView;
struct SceneLightFrameData;
struct ShadowFrameArgs;

// One caster of one light: bits 58 to 63 of the key mark the shadow views (up to six) that see it.
struct ShadowCasterEntry
{
    uint64_t mKey = 0;
    uint32_t mFlags = 0;
    int32_t mObjectIndex = -1;
};
static_assert(sizeof(ShadowCasterEntry) == 16);

// A light's casters by kind: static ones to draw, static ones its cached map holds already, dynamic
// ones to draw and dynamic ones already cached. On the frame heap.
struct ShadowCasterLists
{
    enum : int32_t
    {
        eStatic = 0,
        eStaticCached = 1,
        eDynamic = 2,
        eDynamicCached = 3,
        eListCount = 4,
    };
    ShadowCasterEntry* mpEntries[eListCount] = {};
    int32_t mCounts[eListCount] = {0, 0, 0, 0};

    bool IsEmpty() const { return mCounts[0] + mCounts[1] + mCounts[2] + mCounts[3] == 0; }
};

// Key-light cascades fitted on the CPU into the light's shadow-cache slices (modes 1 and 2).
void RenderKeyLightCascades(SceneLightFrameData& context, const ShadowFrameArgs& args, RenderView& view,
                            int32_t keyLight);
// Key-light cascades computed on the GPU (mode 0).
void RenderKeyLightGpuCascades(SceneLightFrameData& context, const ShadowFrameArgs& args, RenderView& view,
                               int32_t keyLight);
// The orthographic shadow of one record of the context's rig shadow table.
void RenderRigShadow(SceneLightFrameData& context, const ShadowFrameArgs& args, int32_t rigShadow);
// The static and dynamic shadows of the local lights in the shadow cache, slice by slice.
void RenderLocalLightShadows(SceneLightFrameData& context, const ShadowFrameArgs& args);

// A local light's shadow cameras on the heap: one perspective camera for a spot light, four face
// cameras for a point light, with their shadow projections in matrices. The count made (0: none).
int32_t CreateLightShadowCameras(LinearHeap& heap, Camera* (&cameras)[4], Matrix4 (&matrices)[4],
                                 const FrameLightRecord& light, float bias, int32_t projectionKind);
// The casters of a light seen by its cameras, into lists on the heap; false when every list is
// empty.
bool GatherShadowCasters(ShadowCasterLists& out, const SceneLightFrameData& context, const ShadowFrameArgs& args,
                         int32_t mode, const FrameLightRecord& light, uint64_t key, EnvLightLocalShadowCache* pState,
                         Camera* const* cameras, int32_t cameraCount, bool bStaticAllowed);
// A camera on the heap fitted to the view between two distances; null when nothing is left.
Camera* CreateCascadeShadowCamera(LinearHeap& heap, const Camera& viewCamera, const Vector3& position,
                                  const Vector3& target, const Vector3& sceneMin, const Vector3& sceneMax, float start,
                                  float end);
// The light's casters drawn into a frame-local map of its own ("ShadowMap %s"); its target id, or
// -1 without casters.
int32_t RenderLightShadowMap(SceneLightFrameData& context, const ShadowFrameArgs& args, RenderView& parentView,
                             const char* pLightName, Camera* const* cameras, int32_t cameraCount,
                             const ShadowCasterLists& casters, int32_t size);
