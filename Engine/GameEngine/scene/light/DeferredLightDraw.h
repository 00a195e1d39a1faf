#pragma once

// What an apply draw of a deferred light entry hands its shadow uniform block: the entry's shadow
// matrix, map size and place, the light's direction, intensity (halved in direct mode, except for
// projected textures), colour and spot alpha, and for projected textures the texture's 2D
// transform from the light's spot texture keys.

#include "scene/light/ShadowViewParams.h"

struct DeferredLightEntry;

ShadowViewParams MakeApplyShadowViewParams(const DeferredLightEntry& entry, float viewFarClip,
                                           const Matrix4& viewMatrix, bool occlusion);
