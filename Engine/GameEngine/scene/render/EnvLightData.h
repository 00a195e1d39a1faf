#pragma once

// The light data of an environment light's frame record: the values the light volume tests read,
// filled each frame from the light's keys ("EnvLight - Type", "EnvLight - Radius", ...) and its
// node's world placement. The light's local axes: forward +Z, right -X, up +Y, turned by mRotation.

#include <cstdint>

#include "core/math/Color.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"

// "EnvLight - Type".
enum : int32_t
{
    eLightEnvType_Point = 0,
    eLightEnvType_Spot = 1,
    eLightEnvType_DirectionalKey = 2,
    eLightEnvType_Ambient = 3,
    eLightEnvType_DirectionalAmbient = 4,
};

// "EnvLight - Mobility".
enum : int32_t
{
    eLightEnvMobility_Static = 0,
    eLightEnvMobility_Stationary = 1,
    eLightEnvMobility_Moveable = 2,
};

// "EnvLight - LOD Behavior".
enum : int32_t
{
    eLightEnvLOD_Disable = 0,
    eLightEnvLOD_Bake = 1,
};

struct EnvLightData
{
    // Bits of mStateBits.
    static constexpr uint32_t kStateEnabled = 1u << 0;      // "EnvLight - Enabled"
    static constexpr uint32_t kStateValid = 1u << 1;        // set by the light while it is valid
    static constexpr uint32_t kStateEnabledGroup = 1u << 2; // "EnvLight - Enabled Group"
    static constexpr int32_t kStateLODActiveShift = 16;     // "EnvLight - LOD Active", levels 0 to 2

    int32_t mType = eLightEnvType_Point;
    int32_t mMobility = eLightEnvMobility_Static;
    int32_t mShadowType = 0;
    int32_t mShadowQuality = 0;
    int32_t mLODBehavior = eLightEnvLOD_Disable;
    Quaternion mRotation;
    Vector3 mPosition;
    Color mColor;
    float mIntensity = 0.0f;
    float mDimmer = 0.0f;
    float mIntensityDiffuse = 0.0f;
    float mIntensitySpecular = 0.0f;
    float mNPRBanding = 0.0f;
    Vector3 mNPRBandThresholds;
    float mWrap = 0.0f;
    float mRadius = 0.0f;
    float mOpacity = 0.0f;
    float mDistanceFalloff = 0.0f;
    float mSpotAngleInner = 0.0f; // full cone angles, radians
    float mSpotAngleOuter = 0.0f;
    float mShadowSoftness = 0.0f;
    float mShadowNearClip = 0.0f;
    float mShadowDepthBias = 0.0f;
    int32_t mPriority = 0;
    uint32_t mGroupMask = 0;
    uint32_t mStateBits = 0;
};
