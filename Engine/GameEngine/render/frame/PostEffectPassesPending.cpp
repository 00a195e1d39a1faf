// Post-effect passes until their builders land: every builder adds nothing and answers false, and
// the anti-aliasing post effect is the plain copy.

#include "render/frame/PostEffectPasses.h"

bool RenderPostEffect(RenderView&, RenderFrameTargets&, int32_t, const PostEffectParams&)
{
    return false;
}

bool RenderDepthOfField(RenderFrameGraph&, RenderView&, RenderFrameTargets&, bool)
{
    return false;
}

void RenderGlow(RenderView&, RenderFrameTargets&, bool) {}

bool RenderBokehSprites(RenderFrameGraph&, RenderView&, RenderFrameTargets&)
{
    return false;
}

bool RenderDepthReduction(RenderView&, RenderFrameTargets&, DepthRangeReadbackRing&, int32_t)
{
    return false;
}

int32_t GetAntiAliasingPostEffect()
{
    return 19;
}
