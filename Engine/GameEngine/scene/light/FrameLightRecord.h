#pragma once

// One light of a render frame as the clustering and the light tables read it: the environment
// light's values (type, mobility, placement, colour and strengths, NPR banding, wrap, radius,
// opacity, falloff, spot angles), its ambient-occlusion participation, the views that see it and its
// bit in the light grid. The scene light manager fills one per frame light; nothing here changes it.

#include <cstdint>

#include "core/math/Vector3.h"
#include "scene/render/EnvLightData.h"

// "EnvLight - HBAO Participation".
enum : int32_t
{
    eHBAOParticipation_Default = 0,
    eHBAOParticipation_Enabled = 1,
    eHBAOParticipation_Disabled = 2,
};

struct FrameLightRecord
{
    EnvLightData mLight;
    int32_t mHBAOParticipation = eHBAOParticipation_Default;
    uint32_t mViewMask = 0;    // bit v: visible in view v of the frame
    uint32_t mClusterSlot = 0; // 0..63: the light's bit in the cells of the light grid
};

// What every packing and the clustering derive from a spot light's angles and rotation.
struct SpotLightValues
{
    float mCosInner = 1.0f;
    float mCosOuter = 1.0f; // always below mCosInner, so that mScale stays finite
    float mScale = 0.0f;    // 1 / (mCosInner - mCosOuter)
    Vector3 mDirection;     // the forward axis (+Z) turned by the rotation, normalised
};
SpotLightValues ComputeSpotLightValues(const EnvLightData& light);

// The wrap factor as the shaders take it: (1 / (wrap + 1), wrap / (wrap + 1)).
struct LightWrapValues
{
    float mA = 1.0f;
    float mB = 0.0f;
};
LightWrapValues ComputeLightWrapValues(float wrap);
