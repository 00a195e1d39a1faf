#pragma once

// The light-group marks of a deferred light, and what an apply draw of an entry hands its shadow
// uniform block: the entry's shadow
// matrix, map size and place, the light's direction, intensity (halved in direct mode, except for
// projected textures), colour and spot alpha, and for projected textures the texture's 2D
// transform from the light's spot texture keys.

#include <cstdint>

#include "render/frame/PostEffectViewValues.h"
#include "render/states/RenderStateBlock.h"
#include "scene/light/ShadowViewParams.h"

class LightInstance;
class Scene;
struct DeferredLightEntry;

inline constexpr int32_t kMostLightGroupMarks = 64;

// The states of the light's mark draws over the scene's light groups (in scene order, the first
// "shadow layer single bits" of them owning one stencil bit each); their count.
int32_t GetLightGroupMarkStates(const Scene& scene, const LightInstance* light, bool fadeDepth,
                                QXRenderStateBlock (&states)[kMostLightGroupMarks]);

// The post values the mark draws of a light share: the defaults, the view's far clip and the pass
// size; with a fade depth, every pixel of the quad at that depth (only what lies nearer is marked).
PostEffectViewValues MakeLightGroupMarkPostValues(float fadeDepth, float farClip, int32_t width, int32_t height);

ShadowViewParams MakeApplyShadowViewParams(const DeferredLightEntry& entry, float viewFarClip,
                                           const Matrix4& viewMatrix, bool occlusion);
