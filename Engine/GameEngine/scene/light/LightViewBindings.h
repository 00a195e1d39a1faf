#pragma once

// The group through which a clustered view's lighting reads its light grid and slice mapping: pushed
// on the view's parameters (which the passes made later copy) and on every pass the view has already.

#include "render/effects/EffectParameterTypes.h"

class EffectParameterGroup;
struct RenderView;

// The group for the mask, or null without memory (the passes that got it keep it).
EffectParameterGroup* AddViewLightingGroup(RenderView& view, const EffectParameterMask& mask);
