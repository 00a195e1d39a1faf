#pragma once

// The "BufferLightCin" block of a mesh drawn under a cinematic light rig: the rig's key, rim and
// fill lights (in that block order), its shadow projection and fade distances, its light-environment
// intensity and which lights take part in ambient occlusion. Filled once per render into memory the
// frame's update list hands out; nothing is kept.

#include <cstdint>

#include "core/math/Color.h"
#include "core/math/Matrix4.h"
#include "core/math/Vector3.h"

// "CinLight - HBAO Participation Type".
enum : int32_t
{
    eHBAOParticipationTypeAuto = 0,
    eHBAOParticipationTypeForceOn = 1,
    eHBAOParticipationTypeForceOff = 2,
};

// The current values of one cinematic light's keys.
struct CinematicLightParams
{
    static constexpr uint32_t kFlagEnabled = 0x1u; // "CinLight - Enabled"

    Vector3 mDirection; // world space, as the light keeps it
    Color mColor;
    float mIntensity = 0.0f;
    float mDimmer = 0.0f;
    float mIntensityDiffuse = 0.0f;
    float mIntensitySpecular = 0.0f;
    float mNPRBanding = 0.0f;
    Vector3 mNPRBandThresholds;
    float mShadowIntensity = 0.0f;
    float mOpacity = 0.0f;
    float mWrap = 0.0f;
    uint32_t mFlags = 0;
    int32_t mHBAOParticipation = eHBAOParticipationTypeAuto;
};

// A rig's values as the caller copied them for this render.
struct CinematicLightSet
{
    static constexpr int32_t kKey = 0;
    static constexpr int32_t kFill = 1;
    static constexpr int32_t kRim = 2;

    CinematicLightParams mLights[3]; // key, fill, rim
    float mRigMultiplier = 0.0f;     // "CinRig - Intensity CinLight"
    float mLightEnvIntensity = 0.0f; // "CinRig - Intensity EnvLight"
    float mShadowMaxDistance = 0.0f; // "CinRig - Shadow Max Distance"
    Matrix4 mWorldToShadow;
    bool mbHasShadow = false;
};

inline constexpr uint32_t kCinematicLightBlockFloats = 16;
inline constexpr uint32_t kCinematicLightBufferFloats = 68;

// Fills the whole 68-float block. A shadow whose maximum distance is not positive counts as none.
void FillCinematicLightBuffer(float* pBlock, const CinematicLightSet& set);
// Fills one 16-float light block; all zero for a light that is not enabled.
void PackCinematicLight(float* pBlock, const CinematicLightParams& light, float rigMultiplier);
