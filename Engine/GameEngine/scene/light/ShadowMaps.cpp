// STAND-IN for the shadow maps until they land: no light draws a shadow map, every caller takes the
// "nothing rendered" path. Their owner replaces these bodies under the same names.

#include "scene/light/ShadowMaps.h"

void RenderKeyLightCascades(SceneLightFrameData&, const ShadowFrameArgs&, RenderView&, int32_t) {}
void RenderKeyLightGpuCascades(SceneLightFrameData&, const ShadowFrameArgs&, RenderView&, int32_t) {}
void RenderRigShadow(SceneLightFrameData&, const ShadowFrameArgs&, int32_t) {}
void RenderLocalLightShadows(SceneLightFrameData&, const ShadowFrameArgs&) {}

int32_t CreateLightShadowCameras(LinearHeap&, Camera* (&)[4], Matrix4 (&)[4], const FrameLightRecord&, float, int32_t)
{
    return 0;
}

bool GatherShadowCasters(ShadowCasterLists& out, const SceneLightFrameData&, const ShadowFrameArgs&, int32_t,
                         const FrameLightRecord&, uint64_t, EnvLightLocalShadowCache*, Camera* const*, int32_t, bool)
{
    out = ShadowCasterLists{};
    return false;
}

Camera* CreateCascadeShadowCamera(LinearHeap&, const Camera&, const Vector3&, const Vector3&, const Vector3&,
                                  const Vector3&, float, float)
{
    return nullptr;
}

int32_t RenderLightShadowMap(SceneLightFrameData&, const ShadowFrameArgs&, RenderView&, const char*, Camera* const*,
                             int32_t, const ShadowCasterLists&, int32_t)
{
    return -1;
}
