// STAND-IN for the deferred shadow application until it lands: no pass is added. Its owner replaces
// these bodies under the same names.

#include "scene/light/DeferredShadowApply.h"

void ApplyDeferredKeyLightShadow(SceneLightFrameData&, const ShadowFrameArgs&, RenderView&, int32_t) {}
void ApplyDeferredLocalLights(SceneLightFrameData&, const ShadowFrameArgs&, RenderView&) {}
