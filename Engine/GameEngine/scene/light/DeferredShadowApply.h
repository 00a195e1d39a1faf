#pragma once

// The passes that resolve the frame's shadows into the screen-space shadow target (built-in target
// 13, one light per colour channel) in light-environment mode 3: the key light's three cascades and
// every shadowed local light applied in screen space, each restricted by the stencil's light-group
// bits. Main thread, while the frame is built.

#include <cstdint>

struct RenderView;
struct SceneLightFrameData;
struct ShadowFrameArgs;

void ApplyDeferredKeyLightShadow(SceneLightFrameData& context, const ShadowFrameArgs& args, RenderView& view,
                                 int32_t keyLight);
void ApplyDeferredLocalLights(SceneLightFrameData& context, const ShadowFrameArgs& args, RenderView& view);
